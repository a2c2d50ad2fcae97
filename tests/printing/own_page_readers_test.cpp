// The archive readers a thumbnail source owns: the ZIP one reads the
// directory of the container it is asked about (and of another one when
// asked about another), the RAR one reads on its own, and the 7z one hands
// out the unpacked file itself.
#include "printing/own_page_readers.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "containers/archive_password.h"
#include "tests/containers/rar_encrypted_fixtures.h"
#include "tests/support/rar5_writer.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

// The backends are indexed by the numeric value of the format. The result refers to an object
// reached through `readers`, so `readers` has to outlive its use.
ContainerBackend& Reader(const OwnPageReaders& readers, ContainerFormat format) {
  return *readers.Backends()[static_cast<std::size_t>(format)];
}

// A ZIP archive holding `name` with `bytes`, made by Python's zipfile.
bool MakeZip(const std::string& archive, const std::string& folder, const std::string& name,
             const std::string& bytes) {
  // The page is first written as a loose file, which Python then packs. The third argument stores
  // it under its bare name instead of its path in the staging folder.
  testing::WriteBytes(folder + "/" + name, bytes);
  const QStringList arguments = {"-c",
                                 "import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.write(sys.argv[2], sys.argv[3])\n",
                                 QString::fromStdString(archive), QString::fromStdString(folder + "/" + name),
                                 QString::fromStdString(name)};
  // Waits for Python to finish. A script that raises exits with a non-zero code and a program that
  // cannot start gives a negative one, so both count as failure.
  return QProcess::execute("/usr/bin/python3", arguments) == 0;
}

TEST(OwnPageReadersTest, TheZipReaderReadsTheDirectoryOfEachContainerItIsAskedAbout) {
  testing::TempDir staging;
  testing::TempDir out;
  const std::string first = staging.File("first.cbz");
  const std::string second = staging.File("second.cbz");
  ASSERT_TRUE(MakeZip(first, staging.path(), "a.png", "first page"));
  ASSERT_TRUE(MakeZip(second, staging.path(), "b.png", "second page"));
  testing::WriteBytes(staging.File("plain.txt"), "not an archive");

  const OwnPageReaders readers("");
  // One reader serves all the calls below, so whatever it keeps from one container is still there
  // when the next is asked for.
  ContainerBackend& zip = Reader(readers, ContainerFormat::Zip);
  const std::string folder = out.path() + "/";
  EXPECT_TRUE(zip.Extract(first, "a.png", folder, "1", false));
  EXPECT_EQ(testing::ReadBytes(out.File("1")), "first page");
  // "b.png" exists only in the second archive, so success here would mean the wrong directory was
  // searched.
  EXPECT_FALSE(zip.Extract(first, "b.png", folder, "2", false)) << "an entry of another container";
  EXPECT_TRUE(zip.Extract(second, "b.png", folder, "3", false));
  EXPECT_EQ(testing::ReadBytes(out.File("3")), "second page");
  // Returning to the first archive shows that reading the second did not leave the reader tied to
  // it.
  EXPECT_TRUE(zip.Extract(first, "a.png", folder, "4", false)) << "back to the first container";
  EXPECT_FALSE(zip.Extract(staging.File("plain.txt"), "a.png", folder, "5", false));
  EXPECT_FALSE(zip.Extract(staging.File("missing.cbz"), "a.png", folder, "6", false));
  // A refused extraction must not leave a file under its work name, whether the entry was absent
  // (2) or the container was no archive (5).
  EXPECT_FALSE(std::filesystem::exists(out.File("2")));
  EXPECT_FALSE(std::filesystem::exists(out.File("5")));
}

TEST(OwnPageReadersTest, TheRarReaderExtractsWithoutAListingFirst) {
  testing::TempDir staging;
  testing::TempDir out;
  const std::string archive = staging.File("comic.cbr");
  testing::WriteBytes(archive, testing::WriteRar5Archive({testing::Rar5Member::File("p1.png", "rar page one"),
                                                          testing::Rar5Member::File("p2.png", "rar page two")}));
  const OwnPageReaders readers("");
  ContainerBackend& rar = Reader(readers, ContainerFormat::Rar);
  const std::string folder = out.path() + "/";
  // The second member is asked for first, so the reader has to find an entry by name and cannot
  // count on archive order.
  EXPECT_TRUE(rar.Extract(archive, "p2.png", folder, "2", false));
  EXPECT_TRUE(rar.Extract(archive, "p1.png", folder, "1", false));
  EXPECT_EQ(testing::ReadBytes(out.File("1")), "rar page one");
  EXPECT_EQ(testing::ReadBytes(out.File("2")), "rar page two");
  EXPECT_FALSE(rar.Extract(archive, "p3.png", folder, "3", false));
}

// The thumbnail thread reads with the password the readers were made with
// on the interface thread: the document's shared password may change (or
// go) meanwhile, and a page read there proves nothing to the document.
TEST(OwnPageReadersTest, TheRarReaderUsesItsOwnPasswordNeverTheDocuments) {
  testing::TempDir staging;
  testing::TempDir out;
  const std::string folder = out.path() + "/";
  ArchivePasswordState& shared = GetArchivePasswordState();
  shared.StartDocument();
  bool remembered = false;
  // Records whether any extraction reports back to the document's password state; the check after
  // the loop expects that none did.
  shared.RememberOnceOpened = [&remembered] { remembered = true; };
  // With only the data encrypted, the member names can be read without a password; with encrypted
  // headers, even the names need it.
  for (const bool encrypt_headers : {false, true}) {
    SCOPED_TRACE(encrypt_headers ? "encrypted headers" : "encrypted data");
    const std::string archive = staging.File(encrypt_headers ? "headers.cbr" : "data.cbr");
    testing::EncryptedRar5Options options;
    options.encrypt_headers = encrypt_headers;
    testing::WriteBytes(archive,
                        testing::BuildEncryptedRar5({{"p1.png", "secret page"}}, "secret", options).bytes);
    const OwnPageReaders right("secret");
    const OwnPageReaders wrong("wrong");
    // The shared password is set to the opposite of the reader's own before each extraction. A
    // reader that used the shared one would fail here and succeed in the second half, reversing
    // both results.
    shared.ArchivePassword = "wrong";
    EXPECT_TRUE(Reader(right, ContainerFormat::Rar).Extract(archive, "p1.png", folder, "right", false));
    EXPECT_EQ(testing::ReadBytes(out.File("right")), "secret page");
    shared.ArchivePassword = "secret";
    EXPECT_FALSE(Reader(wrong, ContainerFormat::Rar).Extract(archive, "p1.png", folder, "wrong", false));
    EXPECT_FALSE(std::filesystem::exists(out.File("wrong")));
  }
  EXPECT_FALSE(remembered) << "a thumbnail told the document its password opened a page";
  shared.StartDocument();
}

TEST(OwnPageReadersTest, TheUnpackedReaderPlacesTheUnpackedFileAndNothingElse) {
  testing::TempDir unpacked;
  testing::TempDir out;
  testing::WriteBytes(unpacked.File("p1.png"), "unpacked page");
  std::filesystem::create_directory(unpacked.File("folder"));
  // The link points to a valid page, so its refusal below is due to its being a link and not to a
  // missing target.
  std::filesystem::create_symlink(unpacked.File("p1.png"), unpacked.File("link.png"));
  testing::WriteBytes(out.File("old"), "left from before");

  const OwnPageReaders readers("");
  // For this format the entry is the path of a file already unpacked. No "archive.7z" is created
  // here, so the page can come only from that path.
  ContainerBackend& sevenz = Reader(readers, ContainerFormat::SevenZip);
  const std::string folder = out.path() + "/";
  // The page replaces what stood under its work name.
  EXPECT_TRUE(sevenz.Extract("archive.7z", unpacked.File("p1.png"), folder, "old", false));
  EXPECT_EQ(testing::ReadBytes(out.File("old")), "unpacked page");
  // The unpacked file must still be there with its content after the page has been handed out, so
  // it cannot simply be moved away.
  EXPECT_EQ(testing::ReadBytes(unpacked.File("p1.png")), "unpacked page");
  // A directory, a symbolic link and a name that does not exist: only a regular file may be handed
  // out.
  for (const char* name : {"folder", "link.png", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(sevenz.Extract("archive.7z", unpacked.File(name), folder, name, false));
    // symlink_status looks at the name itself without following a link, so even a dangling link
    // left in the output folder would be noticed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out.File(name))));
  }
}

}  // namespace
}  // namespace folivant
