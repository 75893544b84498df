// The portable part of the harness; harness_posix.cpp and
// harness_windows.cpp start the program and know each system's error texts.
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

Scratch::~Scratch()
{
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void write_file(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::optional<Bytes> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool wait_for_file(const fs::path& path)
{
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
}

Bytes returning_at_0800(Bytes image)
{
    if (!image.empty()) {
        image[0] = 0x60;
    }
    for (std::size_t offset = 10; offset <= 12 && offset < image.size(); ++offset) {
        image[offset] = 0x00;
    }
    return image;
}

Bytes returning_image(std::size_t size)
{
    return returning_at_0800(Bytes(size, 0x60));
}

ScratchRun::ScratchRun()
{
    fs::create_directory(temp);
    environment.temp = temp.string();
    write_file(scratch / "A#060800", returning_image(64));
}

Outcome ScratchRun::run(const std::vector<std::string>& arguments) const
{
    return run_tailpack(arguments, environment, scratch.dir());
}

std::string ScratchRun::executing(const std::string& start) const
{
    return "Executing: exomizer sfx " + start + " -n -o " + temp_file("program.out") + " " + temp_file("program.inp") +
           "\n";
}

void use_script_cruncher(const Scratch& scratch, Environment& environment, const std::string& body)
{
    fs::create_directories(scratch / "bin");
    const std::string script = "#!/bin/sh\nstandin='" + std::string(STANDIN_DIR) + "/exomizer'\n" + body;
    write_file(scratch / "bin" / "exomizer", Bytes(script.begin(), script.end()));
    fs::permissions(scratch / "bin" / "exomizer", fs::perms::owner_all);
    environment.standin_on_path = false;
    environment.path_prefix = (scratch / "bin").string() + kPathListSeparator;
}

void run_own_copies_as(const Scratch& scratch, Environment& environment, unsigned user_id)
{
    fs::create_directory(scratch / "bin");
    fs::copy_file(TAILPACK_BINARY, scratch / "bin" / "tailpack");
    fs::copy_file(std::string(STANDIN_DIR) + "/exomizer", scratch / "bin" / "exomizer");
    environment.standin_on_path = false;
    environment.path_prefix = (scratch / "bin").string() + kPathListSeparator;
    environment.program = scratch / "bin" / "tailpack";
    environment.user_id = user_id;
}

}  // namespace e2e
