/*
 * Answers lines in memory. run() records every line, then looks up the fault planned by failAt()
 * for that line's 1-based position. It either runs the line through the script or returns the
 * planned failure, closing the connection for lost answers and drops.
 */
#include "tests/support/StandInConnection.h"

#include "gateway/GatewayTexts.h"

void StandInConnection::failAt(int k, Fault fault, const QString &text) {
    failures_.insert(k, {fault, text});
}

ServerAnswer StandInConnection::run(const QString &line) {
    lines.append(line);
    // A line sent after closing still counts toward k, but it never runs.
    if (!open_)
        return LineFailure{{GatewayTexts::notConnected()}};
    const auto runLine = [&] {
        ranLines.append(line);
        return script ? script(line) : QString();
    };
    // After the append, lines.size() is this line's position, counted from 1.
    const auto planned = failures_.constFind(int(lines.size()));
    if (planned == failures_.cend())
        return runLine();
    LineFailure failure;
    switch (planned->fault) {
    case Fault::Refused:
        runLine();
        // The refusal comes back as the line's ordinary text answer, not as a LineFailure.
        return planned->text;
    case Fault::FailedLine:
        failure.text = GatewayTexts::lineAborted(planned->text);
        break;
    case Fault::LostAnswer:
        runLine();
        open_ = false;
        failure.text = QStringLiteral("Keine Antwort vom ERP-Server.");
        failure.details = planned->text;
        failure.mayHaveRun = true;
        break;
    case Fault::Dropped:
        open_ = false;
        failure.text = GatewayTexts::notConnected();
        failure.details = planned->text;
        break;
    }
    return failure;
}

ServerAnswer StandInConnection::logOn(const QString &, const QString &, const QString &) {
    if (!open_)
        return LineFailure{{GatewayTexts::notConnected()}};
    return QString();
}
