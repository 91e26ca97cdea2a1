// Zip files for the tests, entry by entry, with the CRC-32 of each.
#pragma once

#include <stdint.h>

#include <string>

class ZipBuilder {
public:
    // Bytes before the zip file's own start, as a script.
    std::string prefix;

    void add(const std::string& name, const std::string& data) { entry(name, data, data, 0); }
    // An entry whose data is given deflated.
    void addDeflated(const std::string& name, const std::string& deflated, const std::string& data) {
        entry(name, deflated, data, 8);
    }
    // The whole file, with a comment at its end.
    std::string bytes(const std::string& comment = "") const {
        std::string out = prefix + local_ + directory_;
        out += word(0x06054b50) + half(0) + half(0) + half(count_) + half(count_) +
               word(static_cast<uint32_t>(directory_.size())) + word(static_cast<uint32_t>(local_.size())) +
               half(static_cast<uint32_t>(comment.size())) + comment;
        return out;
    }
    const std::string& directory() const { return directory_; }

    static uint32_t crc32(const std::string& data) {
        uint32_t crc = 0xffffffffu;
        for (unsigned char byte : data) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
        return ~crc;
    }

private:
    static std::string half(uint32_t value) { return std::string{char(value), char(value >> 8)}; }
    static std::string word(uint32_t value) { return half(value) + half(value >> 16); }

    void entry(const std::string& name, const std::string& stored, const std::string& data, uint32_t method) {
        std::string sizes = word(crc32(data)) + word(static_cast<uint32_t>(stored.size())) +
                            word(static_cast<uint32_t>(data.size())) + half(static_cast<uint32_t>(name.size())) +
                            half(0);
        uint32_t offset = static_cast<uint32_t>(local_.size());
        local_ += word(0x04034b50) + half(20) + half(0) + half(method) + word(0) + sizes + name + stored;
        directory_ += word(0x02014b50) + half(20) + half(20) + half(0) + half(method) + word(0) + sizes + half(0) +
                      half(0) + half(0) + word(0) + word(offset) + name;
        ++count_;
    }

    std::string local_, directory_;
    uint32_t count_ = 0;
};
