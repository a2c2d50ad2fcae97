// The tests' RAR writer makes archives that other readers take as real
// ones: bsdtar (libarchive's own tool) unpacks them to the same bytes and
// lsar (another decoder altogether) tests every member's checksum.
#include "tests/support/rar5_writer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace folivant {
namespace {

namespace fs = std::filesystem;
using testing::Rar5Member;

// Runs `program` with `arguments`; its exit code and standard output.
std::pair<int, std::string> RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return {-1, ""};
  return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

TEST(Rar5WriterTest, BsdtarUnpacksAndLsarChecksEveryLayout) {
  if (!fs::exists("/usr/bin/bsdtar") || !fs::exists("/usr/bin/lsar")) {
    GTEST_SKIP() << "bsdtar (libarchive-tools) or lsar (unar) is not installed";
  }
  std::mt19937 random(5);
  std::vector<Rar5Member> members = {Rar5Member::Folder("d")};
  // One byte, a block of one-byte size field, and sizes that need several
  // blocks of two- and three-byte size fields.
  for (std::size_t size : {1u, 200u, 70'000u, 300'000u}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    members.push_back(Rar5Member::File("d/f" + std::to_string(size) + ".bin", bytes));
  }
  members.push_back(Rar5Member::File("empty.txt", ""));
  members.push_back(Rar5Member::Symlink("link", "d/f1.bin"));
  const testing::Rar5WriteOptions layouts[] = {{true, true, 100'000}, {true, false, 0}, {false, false, 0}};
  testing::TempDir dir;
  for (const testing::Rar5WriteOptions& layout : layouts) {
    SCOPED_TRACE(std::string(layout.solid ? "solid" : layout.compressed ? "compressed" : "stored"));
    const std::string archive = dir.File("a.rar");
    testing::WriteBytes(archive, testing::WriteRar5Archive(members, layout));
    const std::string out = dir.File("out");
    fs::remove_all(out);
    fs::create_directory(out);
    EXPECT_EQ(RunTool("/usr/bin/bsdtar", {"-xf", QString::fromStdString(archive), "-C", QString::fromStdString(out)}).first,
              0);
    for (const Rar5Member& m : members) {
      if (m.kind == Rar5Member::Kind::kFile) {
        EXPECT_TRUE(testing::ReadBytes(out + "/" + m.name) == m.content) << m.name;
      }
    }
    EXPECT_EQ(fs::read_symlink(out + "/link"), "d/f1.bin");

    const auto [code, report] = RunTool("/usr/bin/lsar", {"-t", QString::fromStdString(archive)});
    EXPECT_EQ(code, 0) << report;
    EXPECT_NE(report.find(std::to_string(members.size()) + " passed, 0 failed"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace folivant
