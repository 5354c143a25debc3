/*
 * Checks the editor's drawing pieces one by one on a rig's screen: the backdrop, the four menu
 * pages, the help line, the three dialogs, and the wipe and roll-in effects. Each test either
 * draws and reads cells back at once, or puts checks into the scripted keyboard so they run while
 * a page or dialog waits for a key. Most tests fill or draw the screen first, save it with SaveAll
 * and compare it afterwards, so any cell a page or dialog leaves changed fails the test. Positions
 * and attributes are compared as numbers, with the arithmetic that gives them beside the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dialogs.h"
#include "editor/draw.h"
#include "editor/main_flow.h"
#include "editor/menu_page.h"
#include "editor/screen_effects.h"
#include "editor/settings_pages.h"
#include "tests/editor/editor_rig.h"

namespace cs::editor {
namespace {

using namespace cs::editor::testing;

// Builds expected strings that contain frame characters given by code.
std::string Ch(int code) { return std::string(1, static_cast<char>(code)); }

TEST(Backdrop, RowsStandStaggeredInLightBlueOnBlue) {
  TempFolder folder;
  EditorRig rig(folder.path());
  // Pins the banner's length; the largest start, 12, needs 91 of its characters for an 80-column
  // row.
  ASSERT_EQ(kBanner.size(), 101u);
  DrawBackdrop(rig.editor);
  // Row r uses starts[(r - 1) % 4]; row 6, for example, takes starts[1] = 8, the 80 characters
  // from the banner's eighth.
  const int starts[4] = {2, 8, 5, 12};  // rows 1, 2, 3, 4, then again
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(rig.screen().RowText(row), kBanner.substr(starts[(row - 1) % 4] - 1, 80));
    EXPECT_EQ(rig.screen().At(row, 1).attr, 0x19);
    EXPECT_EQ(rig.screen().At(row, 80).attr, 0x19);
  }
}

// The interior of a page, one cell inside its frame on every side.
struct PageCase {
  std::string name;
  std::string title;
  std::vector<MenuItem> items;
  int top, bottom, left, right;
};

TEST(MenuPage, GeometryTitleLabelsHighlightAndHelpOfTheFourPages) {
  // The main menu is a choice page; the other three are action pages of settings.
  const std::vector<PageCase> cases = {
      {"main", " MAIN MENU ", MenuItemsOf(MainMenuEntries()), 7, 12, 30, 50},
      {"system", " SYSTEM MENU ", MenuItemsOf(SystemPage().items), 4, 16, 31, 49},
      {"modem", " MODEM RELATED ", MenuItemsOf(ModemPage().items), 6, 14, 32, 49},
      {"dialing", " DIALING ", MenuItemsOf(DialingPage().items), 4, 16, 32, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    EditorRig rig(folder.path());
    TextScreen& s = rig.screen();
    DrawBackdrop(rig.editor);
    // Runs once MenuPage has drawn the page and waits for its first key.
    rig.keyboard.Then([&] {
      // Frame (style 4) one cell outside the interior, title in bright white on red.
      EXPECT_EQ(s.At(c.top - 1, c.left - 1).ch, 213);
      EXPECT_EQ(s.At(c.bottom + 1, c.right + 1).ch, 190);
      EXPECT_EQ(s.At(c.top, c.left - 1).attr, 0x4E);
      EXPECT_EQ(Chars(s, {c.top - 1, c.left}, c.left + static_cast<int>(c.title.size()) + 1),
                "[" + c.title + "]");
      EXPECT_EQ(s.At(c.top - 1, c.left + 1).attr, 0x4F);
      // Shadow: dark grey at the lower left.
      EXPECT_EQ(s.At(c.bottom + 2, c.left - 3).attr, 0x08);
      // Item 1 highlighted over the whole interior width, the others bright white on red.
      const int width = c.right - c.left + 1;
      // Each label is centred: it starts at offset (width + 2 - length) / 2 - 1 into the interior,
      // so in the main menu's 21-column interior an 11-character label starts at offset 5, column
      // 35.
      for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
        const std::string label(c.items[static_cast<std::size_t>(i)].label);
        const std::string row = Chars(s, {c.top + i, c.left}, c.right);
        EXPECT_EQ(row.find(label),
                  static_cast<std::size_t>((width + 2 - static_cast<int>(label.size())) / 2 - 1))
            << label;
        // The right column's attribute shows that the highlight spans the whole interior width.
        EXPECT_EQ(s.At(c.top + i, c.right).attr, i == 0 ? 0x74 : 0x4F) << label;
      }
      EXPECT_NE(s.RowText(22).find(std::string(c.items[0].help)), std::string::npos);
    });
    // Action pages end on Esc and return 0, leaving Enter unread; the main menu ignores Esc and
    // returns item 1 on Enter.
    rig.keyboard.Add(kEscKey);  // leaves an action page; ignored by the main menu
    rig.keyboard.Add(kEnterKey);
    // Saved after the backdrop and before the page draws: the screen the page must restore.
    const auto before = s.SaveAll();
    const auto items = c.items;
    const int chosen = MenuPage(rig.editor, c.title, items,
                                c.name == "main" ? PageKind::Choice : PageKind::Action, 1);
    EXPECT_EQ(chosen, c.name == "main" ? 1 : 0);
    EXPECT_EQ(s.SaveAll(), before) << "the page leaves no trace";
  }
}

TEST(MenuPage, HighlightWrapsBothWaysAndTheHelpBoxFollows) {
  TempFolder folder;
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  DrawBackdrop(rig.editor);
  // Main menu interior rows 7-12, columns 30-50.
  const std::vector<MenuItem> items = MenuItemsOf(MainMenuEntries());
  // Builds a check to run later: only row 6 + item has the highlight at column 30, and the help
  // box on row 22 shows that item's help.
  auto highlighted = [&](int item) {
    return [&s, &items, item] {
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(s.At(6 + i, 30).attr, i == item ? 0x74 : 0x4F) << "item " << i;
      EXPECT_NE(s.RowText(22).find(std::string(items[item - 1].help)), std::string::npos);
    };
  };
  rig.keyboard.Then(highlighted(1));
  // Up from item 1 wraps to 6, Down from 6 wraps to 1, and two Ups then reach 5.
  rig.keyboard.Add(kUp);
  rig.keyboard.Then(highlighted(6));
  rig.keyboard.Add(kDown);
  rig.keyboard.Then(highlighted(1));
  rig.keyboard.Add({kUp, kUp});
  rig.keyboard.Then(highlighted(5));
  // Keys the main menu does not know: nothing moves, nothing ends.
  rig.keyboard.Add({kEscKey, kLeft, kRight, Char('x'), Key{0, kScanAltX}, kHome});
  rig.keyboard.Then(highlighted(5));
  // Down goes from 5 to 6 and wraps to 1, which Enter returns.
  rig.keyboard.Add({kDown, kDown});
  rig.keyboard.Then(highlighted(1));
  rig.keyboard.Add(kEnterKey);
  EXPECT_EQ(MainMenu(rig.editor, 1), 1);
  EXPECT_TRUE(rig.keyboard.Done());
}

TEST(MenuPage, ActionPageRunsItemsInPlaceAndLeavesByItsLastItem) {
  TempFolder folder;
  EditorRig rig(folder.path());
  std::vector<int> ran;
  // Down and Enter run item 2 and the page stays; two Ups go to item 1 and wrap to the last item,
  // whose Enter leaves the page without running anything.
  rig.keyboard.Add({kDown, kEnterKey, kUp, kUp, kEnterKey});
  const auto items = MenuItemsOf(ModemPage().items);
  MenuPage(rig.editor, " MODEM RELATED ", items, PageKind::Action, 5,
           [&](int i) { ran.push_back(i); });
  EXPECT_EQ(ran, std::vector<int>{2});  // the highlight starts on item 1 whatever was given
  EXPECT_TRUE(rig.keyboard.Done());
}

TEST(ShowHelpLine, TitleShowsFromTwentyThreeCharacters) {
  struct HelpCase {
    std::string text;
    bool titled;
  };
  for (const HelpCase& c :
       {HelpCase{"Drop to DOS and return", false}, HelpCase{"Drop to DOS and return.", true}}) {
    SCOPED_TRACE(c.text);
    TempFolder folder;
    EditorRig rig(folder.path());
    ShowHelpLine(rig.editor, c.text);
    const int l = static_cast<int>(c.text.size());
    // Centred on the row: 22 characters give (82 - 22) / 2 - 1 = 29, and 23 give 59 / 2 - 1 = 28
    // in integer division.
    const int left = (82 - l) / 2 - 1;
    // From left - 1: the frame code 179, a space, the text, a space and the frame again.
    EXPECT_EQ(Chars(rig.screen(), {22, left - 1}, left + l + 2),
              Ch(179) + " " + c.text + " " + Ch(179));
    // left + 1 is the first text character; the row above is checked at left.
    EXPECT_EQ(rig.screen().At(22, left + 1).attr, 0x5F);
    EXPECT_EQ(rig.screen().At(21, left).attr, 0x5E);
    // The title appears on row 21 in the 23-character case only.
    EXPECT_EQ(rig.screen().RowText(21).find("[ Extended Information ]") != std::string::npos,
              c.titled);
  }
}

// Each dialog: where its parts stand while it is open, and the screen exactly as before after.
TEST(Dialogs, AskTextShowsTheFieldAndRestoresTheScreen) {
  TempFolder folder;
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  FillPattern(s);
  const auto before = s.SaveAll();
  // Ends in two blanks, which Enter must keep.
  const std::string value = "Sam  ";
  // Prompt 16, field 35: left = (78 - 16 - 35) / 2 - 1 = 12, field from column 12 + 20.
  rig.keyboard.Then([&] {
    EXPECT_EQ(Chars(s, {10, 14}, 29), "Enter Your Name:");
    EXPECT_EQ(s.At(10, 14).attr, 0x20);
    EXPECT_EQ(Chars(s, {10, 32}, 66), "Sam  " + std::string(30, '_'));
    EXPECT_EQ(s.At(10, 32).attr, 0x0F);
    // Worked out: 12 + 16 + 35 + 5 + 1 = 69.
    EXPECT_EQ(s.At(10, 12 + 16 + 35 + 5 + 1).ch, 179);  // right frame
    EXPECT_NE(s.RowText(9).find("[ Input Needed ]"), std::string::npos);
    // Column 32 is the field's first, as the cursor starts at offset 0.
    EXPECT_EQ(s.CursorCol(), 32);
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(s.CursorShapeStart(), 4);  // overwrite: lower half block
  });
  rig.keyboard.Add({Char('4'), kEnterKey});  // a digit is refused; Enter keeps the blanks
  EXPECT_EQ(AskText(rig.editor, "Enter Your Name:", value, 35, kMaskNoDigits), "Sam  ");
  // Every cell is back as the pattern left it.
  EXPECT_EQ(s.SaveAll(), before);
}

TEST(Dialogs, AskTextEscGivesBackAValueLongerThanTheField) {
  TempFolder folder;
  EditorRig rig(folder.path());
  const std::string long_path = "c:\\a\\very\\long\\path\\to\\the\\drop\\file\\xy.def";
  // Three characters longer than the 40-column field.
  ASSERT_EQ(long_path.size(), 43u);
  const std::string value = long_path;
  rig.keyboard.Then([&] {
    EXPECT_NE(rig.screen().RowText(10).find(long_path), std::string::npos) << "shown whole";
  });
  rig.keyboard.Add({kCtrlEnd, Char('x'), kEscKey});
  // Ctrl+End and 'x' change the field, but Esc drops the edit and gives nullopt.
  EXPECT_EQ(AskText(rig.editor, "Path to DORINFO1.DEF:", value, 40, kMaskAny), std::nullopt);
  // Edited and kept with Enter, it comes back whole.
  rig.keyboard.Add({kEnd, Key{kBackspace, 14}, Char('!'), Char('?'), kEnterKey});
  // From the same start: End, Backspace leaves 42, '!' is taken and '?' refused at 43.
  EXPECT_EQ(AskText(rig.editor, "Path to DORINFO1.DEF:", value, 40, kMaskAny),
            long_path.substr(0, 42) + "!");
}

TEST(Dialogs, AskYesNoHighlightsAndWraps) {
  TempFolder folder;
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  FillPattern(s);
  const auto before = s.SaveAll();
  const std::string prompt = "Use PBX dialing?";  // P = 16, left = (78 - 24) / 2 = 27
  // Yes starts at 27 + 16 + 2 = 45 and No at 27 + 16 + 8 = 51.
  constexpr int yes = 27 + 16 + 2, no = 27 + 16 + 8;
  // The chosen label is in capitals with attribute 0x0F, the other in mixed case with 0x30; the
  // attribute is read one cell into each label.
  auto shows = [&](const std::string& yes_text, const std::string& no_text) {
    return [&s, yes_text, no_text] {
      EXPECT_EQ(Chars(s, {10, yes}, yes + 4), yes_text);
      EXPECT_EQ(Chars(s, {10, no}, no + 3), no_text);
      EXPECT_EQ(s.At(10, yes + 1).attr, yes_text == " YES " ? 0x0F : 0x30);
      EXPECT_EQ(s.At(10, no + 1).attr, no_text == " NO " ? 0x0F : 0x30);
    };
  };
  rig.keyboard.Then(shows(" YES ", " No "));
  rig.keyboard.Add(kRight);
  rig.keyboard.Then(shows(" Yes ", " NO "));
  rig.keyboard.Add(kEscKey);
  // Esc gives nullopt and the screen comes back as before.
  EXPECT_EQ(AskYesNo(rig.editor, prompt, 1), std::nullopt);
  EXPECT_EQ(s.SaveAll(), before);

  struct Road {
    int given;
    std::vector<Key> keys;
    int result;
  };
  // 1 is Yes and 0 is No. A given value that is neither, as 2 or -1, comes back unchanged on a
  // bare Enter, and then Right picks No and Left picks Yes; from No, two Lefts wrap through Yes
  // back to No.
  for (const Road& r :
       {Road{2, {kEnterKey}, 2}, Road{2, {kRight, kEnterKey}, 0}, Road{2, {kLeft, kEnterKey}, 1},
        Road{-1, {kLeft, kEnterKey}, 1}, Road{0, {kLeft, kLeft, kEnterKey}, 0}}) {
    // Each case reuses the rig, adding its keys just before the dialog that reads them.
    for (Key k : r.keys) rig.keyboard.Add(k);
    EXPECT_EQ(AskYesNo(rig.editor, prompt, r.given), r.result) << "given " << r.given;
  }
}

TEST(Dialogs, AskOneOfThreeHighlightsAndWraps) {
  TempFolder folder;
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  FillPattern(s);
  const auto before = s.SaveAll();
  const std::array<std::string_view, 3> labels = {"Proceed", "Alternate Validation",
                                                  "One User/Number"};
  // Choices line of 7 + 3 + 20 + 3 + 15 = 48: left = 15, labels from column 17.
  auto highlighted = [&](int label) {
    return [&s, label] {
      // Sampled one cell before each label (16, 26 and 49), a cell the label's highlight covers.
      const int cols[3] = {16, 16 + 7 + 3, 16 + 7 + 3 + 20 + 3};
      for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(s.At(11, cols[i - 1]).attr, i == label ? 0x0F : 0x30) << "label " << i;
      EXPECT_EQ(Chars(s, {11, 17}, 23), "Proceed");
    };
  };
  rig.keyboard.Then([&] {
    EXPECT_NE(s.RowText(10).find("How to handle duplicate phone numbers?"), std::string::npos);
    EXPECT_NE(s.RowText(9).find("[ Input Desired ]"), std::string::npos);
  });
  // Given 0, label 1 is highlighted; Left wraps to label 3.
  rig.keyboard.Then(highlighted(1));
  rig.keyboard.Add(kLeft);
  rig.keyboard.Then(highlighted(3));
  rig.keyboard.Add(kEscKey);
  EXPECT_EQ(AskOneOfThree(rig.editor, "How to handle duplicate phone numbers?", labels, 0),
            std::nullopt);
  // Esc gave nullopt and every cell is restored.
  EXPECT_EQ(s.SaveAll(), before);

  struct Road {
    int given;
    std::vector<Key> keys;
    int result;
  };
  // A bare Enter returns the given value as it is, even 0. Right from 3 wraps to 1, Left from a
  // given 0 goes to 3, Right from 2 goes to 3, and a given 5 followed by Left yields 1.
  for (const Road& r : {Road{0, {kEnterKey}, 0}, Road{0, {kRight, kEnterKey}, 1},
                        Road{0, {kLeft, kEnterKey}, 3}, Road{3, {kRight, kEnterKey}, 1},
                        Road{5, {kLeft, kEnterKey}, 1}, Road{2, {kRight, kEnterKey}, 3}}) {
    for (Key k : r.keys) rig.keyboard.Add(k);
    EXPECT_EQ(AskOneOfThree(rig.editor, "How to handle duplicate phone numbers?", labels, r.given),
              r.result)
        << "given " << r.given;
  }
}

TEST(ScreenEffects, WipeBlanksAndRollInBringsTheScreenBackExactly) {
  TempFolder folder;
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  FillPattern(s);
  const auto image = s.SaveAll();
  WipeScreen(rig.editor);
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(s.RowText(r), std::string(80, ' ')) << r;
  // Rolled in from the saved image, every cell must return; the retrace count below checks the
  // pacing on the simulated clock.
  RollInScreen(rig.editor, image);
  EXPECT_EQ(s.SaveAll(), image);
  EXPECT_GE(rig.sim.clock.Retraces(), 50) << "each step waits for the display";
}

}  // namespace
}  // namespace cs::editor
