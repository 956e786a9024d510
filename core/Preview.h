#pragma once

#include "common/Result.h"
#include "core/Conversions.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <functional>

class ListGridModel;
class PayrollQuery;
class Session;

// The preview grid's columns as designed: heading, width in pixels, alignment.
struct PreviewColumn {
    QString heading;
    int width;
    int alignment;
};
// The 18 designed columns. Only "Austritt" is designed centred; start-up centres columns 4, 7
// and 11 and right-aligns 13 to 18, the others stay left-aligned.
QList<PreviewColumn> designedPreviewColumns();

// The pattern of a result column (from 0) in the preview: 12 one decimal; 13, 15, 16, 17 two.
NumberPattern previewPattern(int resultColumn);

// Builds the statement from the query text, the period and the client key list, runs it and
// hands each record's row text to take, in order, as it is read (the text lives for the call
// only); the result counts them. Nothing is held: a preview of any size streams. When the read
// fails after some rows, those were handed over already.
Result<qint64> readPreviewRows(const QSqlDatabase &db, const QString &query, const QString &period,
                               const QString &clientKeys,
                               const std::function<void(QStringView row)> &take);

// The same rows, replacing all rows of the preview grid with one row per record. On failure
// the grid keeps the last good fill.
Result<qint64> FillList(ListGridModel &list1, const QString &period, const QString &clientKeys,
                        const QSqlDatabase &db, const QString &query);

// The same on the session's adocon with its sqltext.
Result<qint64> FillList(Session &session, ListGridModel &list1, const QString &period,
                        const QString &clientKeys);
