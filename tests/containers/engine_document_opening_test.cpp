#include "containers/engine_document_opening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/containers/opening_fakes.h"

namespace folivant {
namespace {

using Strings = std::vector<std::string>;

class EngineDocumentOpeningTest : public testing::EngineFixture {};

TEST_F(EngineDocumentOpeningTest, OpeningGoesToTheEngine) {
  EngineDocumentOpening opening({engine.get(), &state.store, nullptr, {}});
  const std::string comic = Document("Saga 01.cbz");
  opening.OpenDocument(comic, false, true, kPictureQueued, 3, false);
  EXPECT_EQ(pages.tag, comic);
  EXPECT_EQ(window.Calls("OpenViewingSession"), Strings{"OpenViewingSession 3"});
}

TEST_F(EngineDocumentOpeningTest, RememberedPageComesFromTheLoadedPositions) {
  state.store.ConfigLines[CfgRememberReadingPosition] = "1";
  RememberedLists lists;
  ParsePositionLines(LineArray(std::vector<std::string>{"10002 17"}), lists);
  EngineDocumentOpening opening(
      {engine.get(), &state.store, &lists, [](const std::string&) { return std::optional<std::string>("10002"); }});
  EXPECT_EQ(opening.GetRememberedPage(Document("Saga 01.cbz")), 17);
  EXPECT_EQ(opening.GetRememberedPage(Document("cover.jpg")), 1);
  EXPECT_EQ(EngineDocumentOpening({}).GetRememberedPage(Document("Saga 01.cbz")), 1);
}

}  // namespace
}  // namespace folivant
