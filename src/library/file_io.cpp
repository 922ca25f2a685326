#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "library/file_io.h"
#include "library/records.h"

namespace vantarel {

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += '.';
    tempName += newIdentifier().substr(0, 8);
    tempName += ".tmp";
    const fs::path temp = target.parent_path() / tempName;
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    std::error_code error;
    if (ok) fs::rename(temp, target, error);
    if (!ok || error) {
        fs::remove(temp, error);
        return false;
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace vantarel
