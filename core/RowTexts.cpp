/*
 * Keeps row texts as UTF-8 inside large shared byte blocks, with one block/offset/size reference
 * per row; append and replace both encode into the newest block, and only the reference table
 * decides which bytes belong to which row.
 */
#include "core/RowTexts.h"

#include <QStringEncoder>

namespace {
constexpr qsizetype blockSize = 1 << 20;
} // namespace

RowTexts::Ref RowTexts::store(QStringView text) {
    // A UTF-16 unit takes at most three bytes in UTF-8.
    const qsizetype room = text.size() * 3;
    // A new block is started when the last one cannot hold the worst case of three bytes per unit;
    // a text needing more than blockSize gets a block of exactly its own worst-case size, so a
    // row's bytes never span two blocks.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < room) {
        blocks_.emplace_back();
        blocks_.back().reserve(qMax(blockSize, room));
    }
    QByteArray &block = blocks_.back();
    const qsizetype offset = block.size();
    // The block grows by the worst case so the encoder can write in place, then shrinks to the
    // bytes actually written; references hold offsets, not pointers, so they stay valid if a block
    // moves.
    block.resize(offset + room);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char *end = utf8.appendToBuffer(block.data() + offset, text);
    const qsizetype size = end - (block.data() + offset);
    block.resize(offset + size);
    return {quint32(blocks_.size() - 1), quint32(offset), quint32(size)};
}

void RowTexts::append(QStringView text) {
    refs_.push_back(store(text));
}

void RowTexts::replace(qsizetype row, QStringView text) {
    refs_[size_t(row)] = store(text);
}

void RowTexts::clear() {
    blocks_.clear();
    refs_.clear();
}
