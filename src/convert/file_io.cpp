// Whole-file writes and reads over the platform's calls: a new file made,
// written in parts, flushed where it must survive a crash and closed, each
// call checked; and a regular file read whole, with its size and identity.
#include "convert/file_io.h"

namespace tailpack {

bool write_new_file(const std::string& path, platform::NewFileAccess access, std::initializer_list<ByteSpan> parts,
                    Durability durability)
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
    // The close can fail too, for a write it could not finish.
    ok = ok && platform::close_file(file);
    if (!ok) {
        file.reset();
        platform::remove_unfinished_file(path);  // ours: it was created above
    }
    return ok;
}

WholeFile read_whole_file(const std::string& path, platform::ReadRule rule, std::uint64_t max_size,
                          std::vector<std::uint8_t>& bytes)
{
    WholeFile whole;
    platform::File file;
    switch (platform::open_for_reading(path, rule, file, whole.size)) {
    case platform::OpenResult::Opened: break;
    case platform::OpenResult::Failed: whole.result = ReadResult::OpenFailed; return whole;
    case platform::OpenResult::NotRegularFile: whole.result = ReadResult::NotRegularFile; return whole;
    }
    if (!platform::identify_file(file, whole.identity)) {
        whole.result = ReadResult::ReadFailed;
        return whole;
    }
    if (whole.size > max_size) {
        whole.result = ReadResult::TooLarge;
        return whole;
    }
    bytes.assign(static_cast<std::size_t>(whole.size), 0);
    whole.result = platform::read_exactly(file, bytes.data(), bytes.size()) ? ReadResult::Read : ReadResult::ReadFailed;
    return whole;
}

}  // namespace tailpack
