#include "platform/tar32/Tar32.h"

#include "tests/support/TarWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace quibo::test {
namespace {

// Runs one command: the result code and the message the library wrote.
std::pair<int, std::string> run(const std::string& command)
{
    char output[1001] = "untouched";
    const int rc = Tar(nullptr, command.c_str(), output, 1000);
    return {rc, output};
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// One 512-byte GNU tar header, written field by field: the sizes a test
// gives need not agree with each other or with the data that follows.
// `realSize` and `sparseBytes`, when given, make it an old GNU sparse
// member whose one stored piece starts at offset 0.
std::string gnuHeader(const std::string& name, char type, std::uint64_t size, std::uint64_t realSize = 0,
                      std::uint64_t sparseBytes = 0)
{
    std::string block(512, '\0');
    auto octal = [&block](std::size_t at, std::size_t width, std::uint64_t value) {
        char text[32];
        std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
        block.replace(at, width - 1, text);
    };
    block.replace(0, name.size(), name);
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, size);
    octal(136, 12, 1700000000);
    block[156] = type;
    block.replace(257, 8, std::string("ustar  \0", 8));
    if (type == 'S') {
        octal(386, 12, 0);            // the piece's offset in the file
        octal(398, 12, sparseBytes);  // and its length
        octal(483, 12, realSize);     // the size of the whole file
    }
    block.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : block) {
        sum += static_cast<unsigned char>(c);
    }
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    block.replace(148, 7, std::string(checksum, 6) + '\0');
    return block;
}

// `data` padded to whole 512-byte blocks.
std::string blocks(std::string data)
{
    data.resize((data.size() + 511) / 512 * 512, '\0');
    return data;
}

TEST(Tar32Test, ExtractsAndListsAGoodArchiveLeavingTheOutputEmpty)
{
    TempFolder dir;
    const std::string res = dir.path("sample.res");
    ASSERT_TRUE(writeTar(res, {{"./", "", AE_IFDIR}, {"sample.pdata", "knowledge"}, {"sub/", "", AE_IFDIR},
                               {"sub/note.txt", "x"}}));
    std::filesystem::create_directory(dir.path("out"));
    EXPECT_EQ(run("-x --display-dialog=0 " + quoted(res) + " -o " + quoted(dir.path("out"))),
              std::make_pair(0, std::string()));
    EXPECT_EQ(dir.read("out/sample.pdata"), "knowledge");
    EXPECT_EQ(dir.read("out/sub/note.txt"), "x");
    EXPECT_NE(TarCheckArchive(res.c_str(), 0), 0);

    TAR32_HANDLE archive = TarOpenArchive(nullptr, res.c_str(), 0);
    ASSERT_NE(archive, nullptr);
    TarMemberInfo info{};
    std::string names;
    for (int found = TarFindFirst(archive, "*.*", &info); found == 0; found = TarFindNext(archive, &info)) {
        names += std::string(info.fileName) + ";";
    }
    EXPECT_EQ(names, "./;sample.pdata;sub/;sub/note.txt;");
    ASSERT_EQ(TarFindFirst(archive, "*.pdata", &info), 0);
    EXPECT_STREQ(info.fileName, "sample.pdata");
    EXPECT_EQ(info.size, 9u);
    EXPECT_EQ(TarFindNext(archive, &info), TAR32_END_OF_MEMBERS);
    TarCloseArchive(archive);
}

// Each unsafe member refuses the whole archive: nothing is written inside the
// output folder or anywhere else.
TEST(Tar32Test, HostileArchivesFailWithoutWritingAnything)
{
    TempFolder dir;
    const std::string outside = dir.path("outside");
    std::filesystem::create_directory(outside);
    // Each with the reason the message gives.
    const std::vector<std::tuple<const char*, TarMember, const char*>> cases = {
        {"absolute", {outside + "/abs.txt", "x"}, "is absolute or leaves its folder"},
        {"climbing", {"../outside/up.txt", "x"}, "is absolute or leaves its folder"},
        {"climbing inside", {"a/../../outside/up2.txt", "x"}, "is absolute or leaves its folder"},
        {"symbolic link", {"link", "", AE_IFLNK, outside}, "is not a file or a folder"},
        {"hard link", {"hard", "", AE_IFREG, "", "/etc/passwd"}, "is a hard link"},
        {"hard link inside", {"hard", "", AE_IFREG, "", "first.txt"}, "is a hard link"},
        {"device", {"dev", "", AE_IFCHR}, "is not a file or a folder"},
        {"fifo", {"fifo", "", AE_IFIFO}, "is not a file or a folder"},
    };
    for (const auto& [label, member, reason] : cases) {
        SCOPED_TRACE(label);
        const std::string res = dir.path("hostile.res");
        const std::string out = dir.path("out");
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        ASSERT_TRUE(writeTar(res, {{"first.txt", "written first?"}, member}));
        const auto [rc, message] = run("-x " + quoted(res) + " -o " + quoted(out));
        EXPECT_EQ(rc, TAR32_ERROR_UNSAFE);
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_TRUE(std::filesystem::is_empty(out));
        EXPECT_TRUE(std::filesystem::is_empty(outside));
    }

    // A link already in the output folder is never written through.
    const std::string out = dir.path("linked");
    std::filesystem::create_directory(out);
    std::filesystem::create_directory_symlink(outside, out + "/sub");
    ASSERT_TRUE(writeTar(dir.path("through.res"), {{"sub/escaped.txt", "x"}}));
    EXPECT_NE(run("-x " + quoted(dir.path("through.res")) + " -o " + quoted(out)).second, "");
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(Tar32Test, DamagedArchivesAreRefusedWhole)
{
    TempFolder dir;
    const std::string good = dir.path("good.res");
    ASSERT_TRUE(writeTar(good, {{"a.txt", "a"}, {"big.bin", std::string(100000, 'b')}}));
    const std::string bytes = dir.read("good.res");
    const std::string truncated = dir.write("truncated.res", bytes.substr(0, bytes.size() / 2));
    // Cut right after a.txt's header and data block: what is there is whole,
    // but big.bin and the end-of-archive blocks are missing.
    const std::string cutBetweenMembers = dir.write("cut.res", bytes.substr(0, 1024));
    const std::string text = dir.write("text.res", "this is not an archive\n");
    std::filesystem::create_directory(dir.path("out"));
    for (const std::string& res : {truncated, cutBetweenMembers, text, dir.path("missing.res")}) {
        SCOPED_TRACE(res);
        EXPECT_EQ(TarCheckArchive(res.c_str(), 0), 0);
        EXPECT_EQ(TarOpenArchive(nullptr, res.c_str(), 0), nullptr);
        EXPECT_EQ(run("-x " + quoted(res) + " -o " + quoted(dir.path("out"))).first, TAR32_ERROR_ARCHIVE);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path("out")));
    }
}

// A small compressed archive cannot fill the disk: an extraction that would
// write more bytes or entries than its limits writes nothing and says which
// member crossed which limit.  The defaults are generous for real packages.
TEST(Tar32Test, ExtractionsBeyondTheirLimitsWriteNothing)
{
    TempFolder dir;
    const std::string bomb = dir.path("bomb.res");
    ASSERT_TRUE(writeTar(bomb, {{"a.txt", "a"}, {"zeros.bin", std::string(4 << 20, '\0')}}, true));
    EXPECT_LT(std::filesystem::file_size(bomb), 64u * 1024);
    const std::string many = dir.path("many.res");
    ASSERT_TRUE(writeTar(many, {{"1", "x"}, {"2", "x"}, {"3", "x"}}));
    std::filesystem::create_directory(dir.path("out"));
    const std::string out = " -o " + quoted(dir.path("out"));
    EXPECT_EQ(run("-x --limit-bytes=1000000 " + quoted(bomb) + out),
              std::make_pair(int(TAR32_ERROR_LIMIT),
                             std::string("the member zeros.bin takes the archive over 1000000 bytes (the limit of bytes)")));
    EXPECT_EQ(run("-x --limit-entries=2 " + quoted(many) + out),
              std::make_pair(int(TAR32_ERROR_LIMIT), std::string("the archive holds more than 2 entries (the limit of entries)")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("out")));
    EXPECT_EQ(run("-x --limit-bytes=x " + quoted(many) + out).first, TAR32_ERROR_COMMAND);
    EXPECT_EQ(run("-x " + quoted(bomb) + out), std::make_pair(0, std::string()));
    EXPECT_EQ(std::filesystem::file_size(dir.path("out/zeros.bin")), 4u << 20);
}

// The names of a folder's entries, below it, sorted.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An archive that is one thing when it is checked and another when it is
// read again (here a FIFO that hands each opening a different archive) is
// extracted as it was checked: the second reading never meets the other one.
TEST(Tar32Test, AnArchiveIsExtractedAsItWasCheckedWhateverTheFileBecomes)
{
    TempFolder dir;
    ASSERT_TRUE(writeTar(dir.path("checked.res"), {{"a.txt", "checked"}, {"b.txt", "b"}}));
    std::vector<TarMember> many;
    for (int i = 0; i < 20; ++i) {
        many.emplace_back("many" + std::to_string(i), "x");
    }
    many.emplace_back("a.txt", "swapped");
    ASSERT_TRUE(writeTar(dir.path("swapped.res"), many));
    const std::string fifo = dir.path("archive.res");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        // A reader that stops early must not end the test with SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (const char* name : {"checked.res", "swapped.res"}) {
            if (finished) {
                break;
            }
            const std::string bytes = dir.read(name);
            const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            // Each opening gets one archive: the next is offered only once
            // this reader has gone (the pipe reports an error then).
            for (pollfd end{fd, POLLOUT, 0}; fd >= 0 && (end.revents & POLLERR) == 0 && !finished;) {
                end.revents = 0;
                if (poll(&end, 1, 10) < 0) {
                    break;
                }
            }
            close(fd);
        }
    });
    std::filesystem::create_directory(dir.path("out"));
    const auto result = run("-x --limit-entries=5 " + quoted(fifo) + " -o " + quoted(dir.path("out")));
    // A writer still waiting for a reader that will not come is let go.
    finished = true;
    const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    close(release);
    EXPECT_EQ(result, std::make_pair(0, std::string()));
    EXPECT_EQ(entriesOf(dir.path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(dir.read("out/a.txt"), "checked");
}

// An extraction that fails part way leaves the folder as it found it: what
// it wrote is gone and the files it wrote over are back as they were.  One
// that succeeds leaves nothing of what it replaced.
TEST(Tar32Test, AFailedExtractionPutsBackWhatItWroteOver)
{
    TempFolder dir;
    const std::string out = dir.path("out");
    dir.write("out/keep.txt", "old keep");
    dir.write("out/sub/inner.txt", "old inner");
    dir.write("out/folder-then-file/x", "old x");
    dir.write("outside/.placeholder", "");
    std::filesystem::create_directory_symlink(dir.path("outside"), out + "/link");
    const std::vector<std::string> before = entriesOf(out);
    // The link in the folder stops the extraction only when it is reached,
    // after the other members were written.
    ASSERT_TRUE(writeTar(dir.path("fails.res"), {{"keep.txt", "new keep"},
                                                 {"sub/inner.txt", "new inner"},
                                                 {"sub/added.txt", "added"},
                                                 {"folder-then-file", "a file where a folder was"},
                                                 {"fresh/new.txt", "new"},
                                                 {"link/escaped.txt", "x"}}));
    const auto [rc, message] = run("-x " + quoted(dir.path("fails.res")) + " -o " + quoted(out));
    EXPECT_NE(rc, 0);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(entriesOf(out), before);
    EXPECT_EQ(dir.read("out/keep.txt"), "old keep");
    EXPECT_EQ(dir.read("out/sub/inner.txt"), "old inner");
    EXPECT_EQ(dir.read("out/folder-then-file/x"), "old x");
    EXPECT_EQ(entriesOf(dir.path("outside")), (std::vector<std::string>{".placeholder"}));

    ASSERT_TRUE(writeTar(dir.path("good.res"), {{"keep.txt", "new keep"}, {"sub/inner.txt", "new inner"}}));
    EXPECT_EQ(run("-x " + quoted(dir.path("good.res")) + " -o " + quoted(out)), std::make_pair(0, std::string()));
    EXPECT_EQ(entriesOf(out), before);
    EXPECT_EQ(dir.read("out/keep.txt"), "new keep");
    EXPECT_EQ(dir.read("out/sub/inner.txt"), "new inner");
}

// An old GNU sparse member whose stored data (its header's size field) runs
// far past the real size the header also gives: the check counts the real
// size, so only the written bytes show it, and the limit stops them.
std::string sparseMemberArchive(std::uint64_t realSize, std::uint64_t storedSize)
{
    return gnuHeader("sparse.bin", 'S', storedSize, realSize, storedSize) + blocks(std::string(storedSize, 'd')) +
           std::string(1024, '\0');
}

TEST(Tar32Test, DataRunningPastItsHeaderIsStoppedAtTheLimit)
{
    TempFolder dir;
    const std::string res = dir.write("sparse.res", sparseMemberArchive(16, 256 * 1024));
    const std::string out = dir.path("out");
    std::filesystem::create_directory(out);
    // The check sees a member of 16 bytes ...
    TAR32_HANDLE archive = TarOpenArchive(nullptr, res.c_str(), 0);
    ASSERT_NE(archive, nullptr);
    TarMemberInfo info{};
    ASSERT_EQ(TarFindFirst(archive, "*", &info), 0);
    EXPECT_EQ(info.size, 16u);
    TarCloseArchive(archive);
    // ... and the data that comes is stopped where it crosses the limit,
    EXPECT_EQ(run("-x --limit-bytes=1000 " + quoted(res) + " -o " + quoted(out)),
              std::make_pair(int(TAR32_ERROR_LIMIT),
                             std::string("the member sparse.bin takes the archive over 1000 bytes (the limit of bytes)")));
    EXPECT_TRUE(std::filesystem::is_empty(out));
    // or, below the limit, where it runs past the header's size; either
    // way nothing of the member stays.
    EXPECT_EQ(run("-x " + quoted(res) + " -o " + quoted(out)).first, TAR32_ERROR_ARCHIVE);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST(Tar32Test, CreatesFromAListFileThatTheSystemTarReads)
{
    TempFolder dir;
    dir.write("work/index.html", "<html>");
    dir.write("work/quibo/custom.js", "var a;");
    dir.write("work/with space.txt", "s");
    dir.write("quibo_tgz.in", "--\r\n\"index.html\"\r\n\"quibo/custom.js\"\r\n\"with space.txt\"\r\n");
    const std::string tgz = dir.path("out.tgz");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path("work"));
    const auto made = run("-cz --display-dialog=0 " + quoted(tgz) + "  @../quibo_tgz.in");

    // A listed symbolic link or a missing file fails, and the archive begun
    // is removed.
    std::filesystem::create_symlink("/etc/passwd", "link");
    const auto viaLink = run("-cz " + quoted(dir.path("bad.tgz")) + " index.html link");
    const auto missing = run("-cz " + quoted(dir.path("bad.tgz")) + " index.html nothing");
    std::filesystem::current_path(previous);

    EXPECT_EQ(made, std::make_pair(0, std::string()));
    EXPECT_EQ(commandOutput("tar -tzf " + quoted(tgz) + " | sort"), "index.html\nquibo/custom.js\nwith space.txt\n");
    EXPECT_EQ(viaLink.first, TAR32_ERROR_FILE);
    EXPECT_EQ(missing.first, TAR32_ERROR_FILE);
    EXPECT_FALSE(std::filesystem::exists(dir.path("bad.tgz")));
}

TEST(Tar32Test, CommandLinesOutsideTheLanguageFailWithAMessage)
{
    TempFolder dir;
    for (const std::string& command :
         {std::string("-x \"unclosed -o x"), std::string("-q a.tar"), std::string("-x a.tar"),
          std::string("-x -cz a.tar"), std::string("-cz a.tgz @" + dir.path("no-list"))}) {
        SCOPED_TRACE(command);
        const auto [rc, message] = run(command);
        EXPECT_EQ(rc, TAR32_ERROR_COMMAND);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    // A message is cut to the buffer and always ends in a NUL.
    char small[5];
    EXPECT_NE(Tar(nullptr, "-q", small, sizeof small), 0);
    EXPECT_EQ(std::string(small).size(), 4u);
}

}  // namespace
}  // namespace quibo::test
