#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// The texts of a grid's rows, kept as UTF-8 in large blocks: a row costs its bytes and twelve
// more, where a string of its own would cost twice its length and a heap block. A million
// preview rows take about a tenth of what a table of cell items would.
class RowTexts {
public:
    void append(QStringView text);
    // A row given a new text; the old one's bytes stay unused until clear().
    void replace(qsizetype row, QStringView text);
    void clear();

    qsizetype size() const { return qsizetype(refs_.size()); }
    bool isEmpty() const { return refs_.empty(); }
    QByteArrayView utf8(qsizetype row) const {
        const Ref &ref = refs_[size_t(row)];
        return QByteArrayView(blocks_[ref.block].constData() + ref.offset, ref.size);
    }
    QString text(qsizetype row) const { return QString::fromUtf8(utf8(row)); }

private:
    struct Ref {
        quint32 block;
        quint32 offset;
        quint32 size;
    };
    Ref store(QStringView text);

    std::vector<QByteArray> blocks_;
    std::vector<Ref> refs_;
};
