#include "convert/file_io.h"

namespace tailpack {

bool write_new_file(const std::string& path, platform::NewFileAccess access,
                    std::initializer_list<ByteSpan> parts, Durability durability)
{
    platform::File file;
    if (!platform::create_new_file(path, access, file)) {
        return false;
    }
    bool ok = true;
    for (const ByteSpan& part : parts) {
        ok = ok && platform::write_all(file, part.data, part.length);
    }
    if (durability == Durability::FlushedToDisk) {
        ok = ok && platform::flush_to_disk(file);
    }
    if (!platform::close_file(file, ok)) {
        platform::remove_unfinished_file(path);  // ours: it was created above
        return false;
    }
    return true;
}

}  // namespace tailpack
