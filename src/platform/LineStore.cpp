/*
 * Packs captions into blocks whose capacity is fixed when they are made. starts_ gives each line's
 * offset in its block and blockFirstLine_ the first line of each block. texts_ holds one entry per
 * run of equal text. Caption and Text binary-search these ascending lists.
 */
#include "platform/LineStore.h"

#include <algorithm>
#include <iterator>

namespace platform {

void TLineStore::Add(std::string_view caption, std::string_view text)
{
    // A block is filled up to the capacity it was made with, so that no caption ever moves.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < caption.size()) {
        // A caption that does not fit the free capacity starts a new block; a caption longer than
        // 256 KiB gets a block of exactly its own size.
        blocks_.emplace_back().reserve(std::max(kBlockSize, caption.size()));
        blockFirstLine_.push_back(Count());
    }
    starts_.push_back(std::uint32_t(blocks_.back().size()));
    blocks_.back().append(caption);
    if (texts_.empty() || texts_.back().second != text)
        texts_.emplace_back(Count() - 1, std::string(text));
}

std::string_view TLineStore::Caption(int i) const
{
    const size_t b = size_t(std::upper_bound(blockFirstLine_.begin(), blockFirstLine_.end(), i) - blockFirstLine_.begin()) - 1;
    const int nextBlockLine = b + 1 < blockFirstLine_.size() ? blockFirstLine_[b + 1] : Count();
    const std::string& block = blocks_[b];
    // The last line in a block ends where the block ends.
    const size_t end = i + 1 < nextBlockLine ? starts_[size_t(i) + 1] : block.size();
    return std::string_view(block).substr(starts_[size_t(i)], end - starts_[size_t(i)]);
}

std::string_view TLineStore::Text(int i) const
{
    auto next = std::upper_bound(texts_.begin(), texts_.end(), i,
                                 [](int line, const std::pair<int, std::string>& run) { return line < run.first; });
    return std::prev(next)->second;
}

} // namespace platform
