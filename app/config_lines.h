#pragma once
// The configuration store: the lines of "folivant.cfg" held in memory for the
// whole run, line N of the file being element N, with one changed flag per
// line and a dirty flag for the deferred writer.
//
// Every line has a name below; code refers to lines by these names only.
// Booleans are stored as "0" and "1" and choices as small decimal numbers.
//
// Changing a setting: ChangeLine(), which puts the text in, marks the line and
// marks the store dirty; the writer merges the marked lines into the file on
// its next tick, so two running instances keep each other's changes.
#include <array>
#include <string>

namespace folivant {

inline constexpr int kConfigLineCount = 292;

// Marker, language and remembered folders.
inline constexpr int CfgMarkerLine = 0;
inline constexpr int CfgLanguage = 1;
inline constexpr int CfgLastOpenedFolder = 2;
inline constexpr int CfgLastImageDialogFolder = 3;
inline constexpr int CfgLastContainerFolder = 4;
inline constexpr int CfgLastCreateFolder = 5;

inline constexpr int CfgReserved6 = 6;
inline constexpr int CfgControlBarLock = 7;
inline constexpr int CfgSlideshowSeconds = 8;
inline constexpr int CfgSelectFilesThumbnail = 9;
inline constexpr int CfgStartCount = 10;
inline constexpr int CfgMinutesUsed = 11;

// Recent documents, newest first.
inline constexpr int CfgRecentFile1 = 12;
inline constexpr int CfgRecentFile2 = 13;
inline constexpr int CfgRecentFile3 = 14;
inline constexpr int CfgRecentFile4 = 15;
inline constexpr int CfgRecentFile5 = 16;
inline constexpr int CfgRecentFile6 = 17;
inline constexpr int CfgRecentFile7 = 18;
inline constexpr int CfgRecentFile8 = 19;
inline constexpr int CfgRecentFile9 = 20;
inline constexpr int CfgRecentFile10 = 21;

inline constexpr int CfgBackColour = 22;
inline constexpr int CfgRarProgramPath = 23;
inline constexpr int CfgNoBanner = 24;
inline constexpr int CfgShowPageList = 25;
inline constexpr int CfgMangaDirection = 26;
inline constexpr int CfgFullScreenPageNumber = 27;
inline constexpr int CfgFormatMarker = 28;

// Mouse actions of the left half (or whole window).
inline constexpr int CfgClickLeftButton = 29;
inline constexpr int CfgClickMiddleButton = 30;
inline constexpr int CfgClickRightButton = 31;

inline constexpr int CfgWheelChangesPage = 32;
inline constexpr int CfgWheelJump = 33;
inline constexpr int CfgReserved34 = 34;
inline constexpr int CfgLibraryFullPath = 35;
inline constexpr int CfgLibraryShowDescription = 36;
inline constexpr int CfgCentreZoomHorizontal = 37;
inline constexpr int CfgCentreZoomVertical = 38;
inline constexpr int CfgDoubleClickLeftButton = 39;
inline constexpr int CfgDoubleClickMiddleButton = 40;
inline constexpr int CfgDoubleClickRightButton = 41;
inline constexpr int CfgLastPdfFolder = 42;
inline constexpr int CfgPdfToHtmlPath = 43;

// Bookmarks.
inline constexpr int CfgBookmarkPath1 = 44;
inline constexpr int CfgBookmarkPath2 = 45;
inline constexpr int CfgBookmarkPath3 = 46;
inline constexpr int CfgBookmarkPath4 = 47;
inline constexpr int CfgBookmarkPath5 = 48;
inline constexpr int CfgBookmarkPath6 = 49;
inline constexpr int CfgBookmarkPath7 = 50;
inline constexpr int CfgBookmarkPath8 = 51;
inline constexpr int CfgBookmarkPath9 = 52;
inline constexpr int CfgBookmarkPage1 = 53;
inline constexpr int CfgBookmarkPage2 = 54;
inline constexpr int CfgBookmarkPage3 = 55;
inline constexpr int CfgBookmarkPage4 = 56;
inline constexpr int CfgBookmarkPage5 = 57;
inline constexpr int CfgBookmarkPage6 = 58;
inline constexpr int CfgBookmarkPage7 = 59;
inline constexpr int CfgBookmarkPage8 = 60;
inline constexpr int CfgBookmarkPage9 = 61;

inline constexpr int CfgMediaBarMode = 62;
inline constexpr int CfgCountContainersOpened = 63;
inline constexpr int CfgShowFileInfo = 64;
inline constexpr int CfgDirectExtractFolder = 65;
inline constexpr int CfgCountFoldersOpened = 66;
inline constexpr int CfgSoftLineJump = 67;
inline constexpr int CfgFitMode = 68;
inline constexpr int CfgReserved69 = 69;
inline constexpr int CfgAllowEnlargeOnFit = 70;
inline constexpr int CfgReserved71 = 71;
inline constexpr int CfgReserved72 = 72;
inline constexpr int CfgReserved73 = 73;
inline constexpr int CfgDoublePage = 74;
inline constexpr int CfgDoublePageVertical = 75;
inline constexpr int CfgOpenContainerFilter = 76;
inline constexpr int CfgCreateContainerFilter = 77;
inline constexpr int CfgNoRememberedFolders = 78;
inline constexpr int CfgMangaDoublePage = 79;
inline constexpr int CfgStartFullScreen = 80;
inline constexpr int CfgFirstPageAlone = 81;
inline constexpr int CfgRandomStamp = 82;
inline constexpr int CfgCountPdfsOpened = 83;
inline constexpr int CfgUsingSince = 84;
inline constexpr int CfgCountImagesPrinted = 85;
inline constexpr int CfgColourImprovement = 86;
inline constexpr int CfgNormaliseLevel = 87;
inline constexpr int CfgContrastLevel = 88;
inline constexpr int CfgSmoothLevel = 89;
inline constexpr int CfgLibrarySortOrder = 90;
inline constexpr int CfgDoublePageSeparation = 91;
inline constexpr int CfgRotatedSaveQuality = 92;
inline constexpr int CfgLoupeZoom = 93;
inline constexpr int CfgLoupeSize = 94;
inline constexpr int CfgResumeLastDocument = 95;
inline constexpr int CfgLastDocumentPath = 96;
inline constexpr int CfgLastDocumentPage = 97;
inline constexpr int CfgAskRating = 98;
inline constexpr int CfgInterfaceStyle = 99;
inline constexpr int CfgReserved100 = 100;
inline constexpr int CfgReserved101 = 101;
inline constexpr int CfgHighQualityEnlarge = 102;
inline constexpr int CfgSevenZipPath = 103;
inline constexpr int CfgAutoSaveRotated = 104;
inline constexpr int CfgTransitionType = 105;
inline constexpr int CfgTransitionDirection = 106;
inline constexpr int CfgTransitionSpeed = 107;
inline constexpr int CfgControlBarPosition = 108;
inline constexpr int CfgRotateAllDirection = 109;
inline constexpr int CfgWindowMaximised = 110;
inline constexpr int CfgWindowLeft = 111;
inline constexpr int CfgWindowTop = 112;
inline constexpr int CfgWindowWidth = 113;
inline constexpr int CfgWindowHeight = 114;

// Shortcut rows 0-45: modifier index, then key index.
inline constexpr int CfgShortcutModifier0 = 115;
inline constexpr int CfgShortcutModifier1 = 116;
inline constexpr int CfgShortcutModifier2 = 117;
inline constexpr int CfgShortcutModifier3 = 118;
inline constexpr int CfgShortcutModifier4 = 119;
inline constexpr int CfgShortcutModifier5 = 120;
inline constexpr int CfgShortcutModifier6 = 121;
inline constexpr int CfgShortcutModifier7 = 122;
inline constexpr int CfgShortcutModifier8 = 123;
inline constexpr int CfgShortcutModifier9 = 124;
inline constexpr int CfgShortcutModifier10 = 125;
inline constexpr int CfgShortcutModifier11 = 126;
inline constexpr int CfgShortcutModifier12 = 127;
inline constexpr int CfgShortcutModifier13 = 128;
inline constexpr int CfgShortcutModifier14 = 129;
inline constexpr int CfgShortcutModifier15 = 130;
inline constexpr int CfgShortcutModifier16 = 131;
inline constexpr int CfgShortcutModifier17 = 132;
inline constexpr int CfgShortcutModifier18 = 133;
inline constexpr int CfgShortcutModifier19 = 134;
inline constexpr int CfgShortcutModifier20 = 135;
inline constexpr int CfgShortcutModifier21 = 136;
inline constexpr int CfgShortcutModifier22 = 137;
inline constexpr int CfgShortcutModifier23 = 138;
inline constexpr int CfgShortcutModifier24 = 139;
inline constexpr int CfgShortcutModifier25 = 140;
inline constexpr int CfgShortcutModifier26 = 141;
inline constexpr int CfgShortcutModifier27 = 142;
inline constexpr int CfgShortcutModifier28 = 143;
inline constexpr int CfgShortcutModifier29 = 144;
inline constexpr int CfgShortcutModifier30 = 145;
inline constexpr int CfgShortcutModifier31 = 146;
inline constexpr int CfgShortcutModifier32 = 147;
inline constexpr int CfgShortcutModifier33 = 148;
inline constexpr int CfgShortcutModifier34 = 149;
inline constexpr int CfgShortcutModifier35 = 150;
inline constexpr int CfgShortcutModifier36 = 151;
inline constexpr int CfgShortcutModifier37 = 152;
inline constexpr int CfgShortcutModifier38 = 153;
inline constexpr int CfgShortcutModifier39 = 154;
inline constexpr int CfgShortcutModifier40 = 155;
inline constexpr int CfgShortcutModifier41 = 156;
inline constexpr int CfgShortcutModifier42 = 157;
inline constexpr int CfgShortcutModifier43 = 158;
inline constexpr int CfgShortcutModifier44 = 159;
inline constexpr int CfgShortcutModifier45 = 160;

inline constexpr int CfgShortcutKey0 = 161;
inline constexpr int CfgShortcutKey1 = 162;
inline constexpr int CfgShortcutKey2 = 163;
inline constexpr int CfgShortcutKey3 = 164;
inline constexpr int CfgShortcutKey4 = 165;
inline constexpr int CfgShortcutKey5 = 166;
inline constexpr int CfgShortcutKey6 = 167;
inline constexpr int CfgShortcutKey7 = 168;
inline constexpr int CfgShortcutKey8 = 169;
inline constexpr int CfgShortcutKey9 = 170;
inline constexpr int CfgShortcutKey10 = 171;
inline constexpr int CfgShortcutKey11 = 172;
inline constexpr int CfgShortcutKey12 = 173;
inline constexpr int CfgShortcutKey13 = 174;
inline constexpr int CfgShortcutKey14 = 175;
inline constexpr int CfgShortcutKey15 = 176;
inline constexpr int CfgShortcutKey16 = 177;
inline constexpr int CfgShortcutKey17 = 178;
inline constexpr int CfgShortcutKey18 = 179;
inline constexpr int CfgShortcutKey19 = 180;
inline constexpr int CfgShortcutKey20 = 181;
inline constexpr int CfgShortcutKey21 = 182;
inline constexpr int CfgShortcutKey22 = 183;
inline constexpr int CfgShortcutKey23 = 184;
inline constexpr int CfgShortcutKey24 = 185;
inline constexpr int CfgShortcutKey25 = 186;
inline constexpr int CfgShortcutKey26 = 187;
inline constexpr int CfgShortcutKey27 = 188;
inline constexpr int CfgShortcutKey28 = 189;
inline constexpr int CfgShortcutKey29 = 190;
inline constexpr int CfgShortcutKey30 = 191;
inline constexpr int CfgShortcutKey31 = 192;
inline constexpr int CfgShortcutKey32 = 193;
inline constexpr int CfgShortcutKey33 = 194;
inline constexpr int CfgShortcutKey34 = 195;
inline constexpr int CfgShortcutKey35 = 196;
inline constexpr int CfgShortcutKey36 = 197;
inline constexpr int CfgShortcutKey37 = 198;
inline constexpr int CfgShortcutKey38 = 199;
inline constexpr int CfgShortcutKey39 = 200;
inline constexpr int CfgShortcutKey40 = 201;
inline constexpr int CfgShortcutKey41 = 202;
inline constexpr int CfgShortcutKey42 = 203;
inline constexpr int CfgShortcutKey43 = 204;
inline constexpr int CfgShortcutKey44 = 205;
inline constexpr int CfgShortcutKey45 = 206;

inline constexpr int CfgDoNotSaveRecent = 207;
inline constexpr int CfgNewVersionNotices = 208;
inline constexpr int CfgLastStartTime = 209;
inline constexpr int CfgSlideshowByLineJump = 210;
inline constexpr int CfgKeepDesignFont = 211;
inline constexpr int CfgBrightness = 212;
inline constexpr int CfgAllowDeformOnFit = 213;
inline constexpr int CfgOpenLibraryAtStart = 214;
inline constexpr int CfgProgramVersion = 215;
inline constexpr int CfgSaturation = 216;
inline constexpr int CfgImproveOnlyComics = 217;
inline constexpr int CfgRememberPasswords = 218;
inline constexpr int CfgUseComplexPdfConverter = 219;
inline constexpr int CfgComplexPdfToHtmlPath = 220;
inline constexpr int CfgCustomMenuColour = 221;
inline constexpr int CfgCustomControlColour = 222;
inline constexpr int CfgCustomTextColour = 223;
inline constexpr int CfgCustomFontName = 224;
inline constexpr int CfgHintDoublePageDone = 225;
inline constexpr int CfgHintColourDone = 226;
inline constexpr int CfgHintTransitionDone = 227;
inline constexpr int CfgCaptionImageDate = 228;
inline constexpr int CfgReserved229 = 229;
inline constexpr int CfgExtractWithImprovement = 230;
inline constexpr int CfgFullScreenAllMonitors = 231;
inline constexpr int CfgAutoBackColour = 232;

// Favourite folders of the library.
inline constexpr int CfgFavouriteFolder1 = 233;
inline constexpr int CfgFavouriteFolder2 = 234;
inline constexpr int CfgFavouriteFolder3 = 235;
inline constexpr int CfgFavouriteFolder4 = 236;
inline constexpr int CfgFavouriteFolder5 = 237;
inline constexpr int CfgFavouriteFolder6 = 238;
inline constexpr int CfgFavouriteFolder7 = 239;
inline constexpr int CfgFavouriteFolder8 = 240;
inline constexpr int CfgFavouriteFolder9 = 241;

inline constexpr int CfgUseExifOrientation = 242;
inline constexpr int CfgIncludeSubfolders = 243;
inline constexpr int CfgScrollAttemptsToTurn = 244;
inline constexpr int CfgNativeDoublePages = 245;
inline constexpr int CfgSmoothScrolling = 246;
inline constexpr int CfgFilterAutoApply = 247;
inline constexpr int CfgLineJumpLevel = 248;
inline constexpr int CfgLineJumpBase = 249;

// Shortcut rows 46-50: modifier index, then key index.
inline constexpr int CfgShortcutModifier46 = 250;
inline constexpr int CfgShortcutModifier47 = 251;
inline constexpr int CfgShortcutModifier48 = 252;
inline constexpr int CfgShortcutModifier49 = 253;
inline constexpr int CfgShortcutModifier50 = 254;
inline constexpr int CfgShortcutKey46 = 255;
inline constexpr int CfgShortcutKey47 = 256;
inline constexpr int CfgShortcutKey48 = 257;
inline constexpr int CfgShortcutKey49 = 258;
inline constexpr int CfgShortcutKey50 = 259;

// Recent extraction folders.
inline constexpr int CfgRecentExtractFolder1 = 260;
inline constexpr int CfgRecentExtractFolder2 = 261;
inline constexpr int CfgRecentExtractFolder3 = 262;
inline constexpr int CfgRecentExtractFolder4 = 263;
inline constexpr int CfgRecentExtractFolder5 = 264;
inline constexpr int CfgRecentExtractFolder6 = 265;
inline constexpr int CfgRecentExtractFolder7 = 266;
inline constexpr int CfgRecentExtractFolder8 = 267;
inline constexpr int CfgRecentExtractFolder9 = 268;
inline constexpr int CfgRecentExtractFolder10 = 269;

inline constexpr int CfgExtractNaming = 270;
inline constexpr int CfgExtractPrefix = 271;

// Mouse actions of the extra buttons and of the right half.
inline constexpr int CfgClickButton5 = 272;
inline constexpr int CfgClickButton6 = 273;
inline constexpr int CfgDoubleClickButton5 = 274;
inline constexpr int CfgDoubleClickButton6 = 275;
inline constexpr int CfgClickLeftButtonRightHalf = 276;
inline constexpr int CfgClickMiddleButtonRightHalf = 277;
inline constexpr int CfgClickRightButtonRightHalf = 278;
inline constexpr int CfgDoubleClickLeftButtonRightHalf = 279;
inline constexpr int CfgDoubleClickMiddleButtonRightHalf = 280;
inline constexpr int CfgDoubleClickRightButtonRightHalf = 281;
inline constexpr int CfgClickButton5RightHalf = 282;
inline constexpr int CfgClickButton6RightHalf = 283;
inline constexpr int CfgDoubleClickButton5RightHalf = 284;
inline constexpr int CfgDoubleClickButton6RightHalf = 285;

inline constexpr int CfgMouseByScreenHalf = 286;
inline constexpr int CfgRememberReadingPosition = 287;
inline constexpr int CfgCountContainersCreated = 288;
inline constexpr int CfgCountImagesExtracted = 289;
inline constexpr int CfgReduceMargins = 290;
inline constexpr int CfgReduceMarginsVariant = 291;

using ConfigLineArray = std::array<std::string, kConfigLineCount>;
using ConfigFlagArray = std::array<bool, kConfigLineCount>;

// True when `line` names a configuration line (0 to 291).
constexpr bool IsConfigLine(int line) { return line >= 0 && line < kConfigLineCount; }

struct ConfigStore {
  // The lines themselves. Loading and the start-up repair write here
  // directly, without marking anything.
  ConfigLineArray ConfigLines;
  // Set while line N holds a change that has not reached the file.
  ConfigFlagArray ConfigLineChanged{};
  // Some line was marked since the writer last ran.
  bool ConfigDirty = false;
  // The file-type associations are to be refreshed at the writer's next full
  // tick; set once per start, cleared by the writer.
  bool AssociationRefreshPending = false;

  // The text of a line. Throws std::out_of_range unless `line` names a
  // configuration line.
  const std::string& Line(int line) const;

  // The change protocol: the new text, the line's changed flag, the dirty
  // flag. Marks the line even when the text is unchanged, as a handler that
  // stores a value expects it to reach the file. A text holding a carriage
  // return or a line feed (a path whose name holds one) cannot be one line
  // of the file: it is refused, and the line, its flag and the dirty flag
  // stay as they were. True when the text was taken. Throws
  // std::out_of_range unless `line` names a configuration line.
  bool ChangeLine(int line, std::string text);

  // After the whole file was written: nothing is pending any more.
  void ClearChangeMarks();
};

// The one store of the running program.
ConfigStore& GetConfigStore();

}  // namespace folivant
