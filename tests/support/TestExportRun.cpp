#include "tests/support/TestExportRun.h"

#include "core/Session.h"
#include "export/ExportOrigin.h"

#include <QCoreApplication>

#include <utility>

namespace {
// The run's start as the test describes it: its selection, the button's state kept, each turn
// of the message loop handed to onLoop.
class TestRunOrigin : public ExportOrigin {
public:
    explicit TestRunOrigin(TestExportRun &test)
        : test_(test) {}

    ExportSelection selection() override { return test_.selection; }
    void setExportButtonVisible(bool visible) override { test_.buttonVisible = visible; }
    bool letMessageLoopRun() override {
        QCoreApplication::processEvents();
        const int now = turn_++;
        return test_.onLoop ? test_.onLoop(now) : true;
    }

private:
    TestExportRun &test_;
    int turn_ = 0;
};
} // namespace

ExportRun::Outcome TestExportRun::run(Session &session, ExportProgressView &view, qint64 reccount) {
    int &inFlight = session.server().settings().recordsInFlight;
    const int setting = std::exchange(inFlight, recordsInFlight);
    TestRunOrigin origin(*this);
    ExportRun run(session, view, origin, report);
    const ExportRun::Outcome outcome = run.run(reccount);
    end = run.lastEnd();
    inFlight = setting;
    return outcome;
}
