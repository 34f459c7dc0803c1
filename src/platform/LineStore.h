#pragma once
// Lines that only ever grow, a million in a run, each a caption and one more text that stays the
// same for many lines in a row (the Report's date and time, one a second). The captions lie end
// to end in large blocks, a line costs its characters and four bytes, and each run of an equal
// text is kept once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TLineStore {
public:
    int Count() const { return int(starts_.size()); }
    void Add(std::string_view caption, std::string_view text);
    std::string_view Caption(int i) const;
    std::string_view Text(int i) const;
    void Clear() { *this = TLineStore(); }

private:
    static constexpr size_t kBlockSize = 256 * 1024;
    std::vector<std::string> blocks_;    // never grown beyond the capacity reserved at first
    std::vector<int> blockFirstLine_;    // the first line whose caption lies in each block
    std::vector<std::uint32_t> starts_;  // each line's caption's offset in its block
    std::vector<std::pair<int, std::string>> texts_; // each run of equal texts: its first line, the text
};

} // namespace platform
