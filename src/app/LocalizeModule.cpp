/*
 * Supplies the program's interface texts, one accessor per text, each asking the installed Qt
 * translators for its key under the context "LocalizeModule" and falling back to a built-in
 * default text. The kEntries table holds the keys and defaults, and every accessor reads it by a
 * fixed index, so the table's order and the accessors' indexes must change together. entries()
 * hands out the whole table in that order. interfaceLanguage reports a language code, judged by
 * whether the first entry is translated. Nothing is cached: each call asks the translators again.
 */
#include "app/LocalizeModule.h"

#include <QCoreApplication>
#include <QLocale>

namespace LocalizeModule {

namespace {

// Each entry is a key, a second string and the default text. Position is the contract: the
// accessors below read entries by index and interfaceLanguage reads index 0, so an entry inserted
// or removed mid-table shifts every later index and makes the following accessors return their
// neighbours' texts. Keys must be unique and must match, byte for byte, the source texts of the
// translation files; a default text may be reworded freely without touching translations.
const Entry kEntries[] = {
    {"kCancel", "LocalizeModule.kCancel", "Cancel"},
    {"kSelect", "LocalizeModule.kSelect", "Select"},
    {"kScan", "LocalizeModule.kScan", "Scan"},
    {"kMakeSDCard", "LocalizeModule.kMakeSDCard", "Make TQMB-04F SD Card"},
    {"kTime4TeachingC", "LocalizeModule.kTime4TeachingC", "Teaching time:"},
    {"kFirmVer", "LocalizeModule.kFirmVer", "Firm ver."},
    {"kTool", "LocalizeModule.kTool", "Tools"},
    {"kPoseEditor", "LocalizeModule.kPoseEditor", "Pose Editor"},
    {"kMotionEditor", "LocalizeModule.kMotionEditor", "Motion Editor"},
    {"kProgramEditor", "LocalizeModule.kProgramEditor", "Program Editor"},
    {"kStatusCheck", "LocalizeModule.kStatusCheck", "Status Check"},
    {"kSetUp", "LocalizeModule.kSetUp", "Setup"},
    {"kSaveProgram", "LocalizeModule.kSaveProgram", "Save Program"},
    {"kMotionGenerator", "LocalizeModule.kMotionGenerator", "Motion Generator"},
    {"kSelectTQMB4FDATAFolder", "LocalizeModule.kSelectTQMB4FDATAFolder", "Select TQMB4FDATA Folder..."},
    {"kMicroSDCard", "LocalizeModule.kMicroSDCard", "microSD Card"},
    {"kSelectMicroSDCard", "LocalizeModule.kSelectMicroSDCard", "Select microSD Card"},
    {"kAbort", "LocalizeModule.kAbort", "Abort"},
    {"kApply", "LocalizeModule.kApply", "Apply"},
    {"kOnline", "LocalizeModule.kOnline", "Online"},
    {"kGoHome", "LocalizeModule.kGoHome", "Go Home"},
    {"kTeaching", "LocalizeModule.kTeaching", "Teaching"},
    {"kTorqueON", "LocalizeModule.kTorqueON", "Torque ON"},
    {"kTorqueOFF", "LocalizeModule.kTorqueOFF", "Torque OFF"},
    {"kVoltage", "LocalizeModule.kVoltage", "Voltage"},
    {"kTorqueC", "LocalizeModule.kTorqueC", "Torque:"},
    {"kSave", "LocalizeModule.kSave", "Save"},
    {"kInit", "LocalizeModule.kInit", "Init"},
    {"k上肢", "LocalizeModule.k上肢", "Upper limbs"},
    {"k左上肢", "LocalizeModule.k左上肢", "Left upper limb"},
    {"k右上肢", "LocalizeModule.k右上肢", "Right upper limb"},
    {"k下肢", "LocalizeModule.k下肢", "Lower limbs"},
    {"k左下肢", "LocalizeModule.k左下肢", "Left lower limb"},
    {"k右下肢", "LocalizeModule.k右下肢", "Right lower limb"},
    {"k上肢と体幹", "LocalizeModule.k上肢と体幹", "Upper limbs and body"},
    {"k下肢と体幹", "LocalizeModule.k下肢と体幹", "Lower limbs and body"},
    {"k全身", "LocalizeModule.k全身", "Whole"},
    {"k上肢と体幹の回旋", "LocalizeModule.k上肢と体幹の回旋", "Upper limbs and rotation of body"},
    {"k下肢と体幹の回旋", "LocalizeModule.k下肢と体幹の回旋", "Lower limbs and rotation of body"},
    {"kAboutZorvane", "LocalizeModule.kAboutZorvane", "About Zorvane..."},
    {"kHelp", "LocalizeModule.kHelp", "Help"},
    {"kEdit", "LocalizeModule.kEdit", "Edit"},
    {"kFile", "LocalizeModule.kFile", "File"},
    {"kUndo", "LocalizeModule.kUndo", "Undo"},
    {"kCut", "LocalizeModule.kCut", "Cut"},
    {"kCopy", "LocalizeModule.kCopy", "Copy"},
    {"kPaste", "LocalizeModule.kPaste", "Paste"},
    {"kSelectAll", "LocalizeModule.kSelectAll", "Select All"},
    {"kSetUpM", "LocalizeModule.kSetUpM", "Setup..."},
    {"kQuit", "LocalizeModule.kQuit", "Quit"},
    {"kQuitZorvane", "LocalizeModule.kQuitZorvane", "Quit Zorvane?"},
    {"kNameOfThisSettingC", "LocalizeModule.kNameOfThisSettingC", "Name of this setting:"},
    {"kS屈曲伸展", "LocalizeModule.kS屈曲伸展", "屈曲←→伸展"},
    {"kS伸展屈曲", "LocalizeModule.kS伸展屈曲", "伸展←→屈曲"},
    {"kS外転内転", "LocalizeModule.kS外転内転", "外転←→内転"},
    {"kS内転外転", "LocalizeModule.kS内転外転", "内転←→外転"},
    {"kS外旋内旋", "LocalizeModule.kS外旋内旋", "外旋←→内旋"},
    {"kS内旋外旋", "LocalizeModule.kS内旋外旋", "内旋←→外旋"},
    {"kS外旋内旋外旋", "LocalizeModule.kS外旋内旋外旋", "外旋←→内旋←→外旋"},
    {"kAdjustC", "LocalizeModule.kAdjustC", "Adjust.:"},
    {"kOutofrangeP", "LocalizeModule.kOutofrangeP", "Out of range..."},
    {"kNotfoundthelabelP", "LocalizeModule.kNotfoundthelabelP", "Not found the label..."},
    {"kIstoolongP", "LocalizeModule.kIstoolongP", "is too long..."},
    {"kLabel", "LocalizeModule.kLabel", "Label"},
    {"kLessthan80bytes", "LocalizeModule.kLessthan80bytes", "bytes -> less than 80 bytes"},
    {"kからS", "LocalizeModule.kからS", " to "},
    {"kまたはS", "LocalizeModule.kまたはS", " or "},
    {"kNumberofdataisincorrectP", "LocalizeModule.kNumberofdataisincorrectP", "Number of data is incorrect..."},
    {"kWrongDataTypeP", "LocalizeModule.kWrongDataTypeP", "Wrong data type..."},
    {"kRedo", "LocalizeModule.kRedo", "Redo"},
    {"kFind", "LocalizeModule.kFind", "Find"},
    {"kFind1", "LocalizeModule.kFind1", "Find..."},
    {"kFindNext", "LocalizeModule.kFindNext", "Find Next"},
    {"kReplaceFindNext", "LocalizeModule.kReplaceFindNext", "Replace and Find Next"},
    {"kFindC", "LocalizeModule.kFindC", "Find:"},
    {"kReplaceWithC", "LocalizeModule.kReplaceWithC", "Replace With:"},
    {"kWrapAround", "LocalizeModule.kWrapAround", "Wrap Around"},
    {"kIgnoreCase", "LocalizeModule.kIgnoreCase", "Ignore Case"},
    {"kReplaceAll", "LocalizeModule.kReplaceAll", "Replace All"},
    {"kReplace", "LocalizeModule.kReplace", "Replace"},
    {"kReplaceFind", "LocalizeModule.kReplaceFind", "Replace && Find"},
    {"kClear", "LocalizeModule.kClear", "Clear"},
    {"kClose", "LocalizeModule.kClose", "Close"},
    {"kColor", "LocalizeModule.kColor", "Color"},
    {"kBack", "LocalizeModule.kBack", "Back"},
    {"kContextName", "LocalizeModule.kContextName", "Context Name"},
    {"kSyntaxColor", "LocalizeModule.kSyntaxColor", "Syntax Color"},
    {"kFontC", "LocalizeModule.kFontC", "Font:"},
    {"kSizeC", "LocalizeModule.kSizeC", "Size:"},
    {"kBackColorC", "LocalizeModule.kBackColorC", "Back Color:"},
    {"kCaretColorC", "LocalizeModule.kCaretColorC", "Caret Color:"},
    {"kSelectionColorC", "LocalizeModule.kSelectionColorC", "Selection Color:"},
    {"kInvisibleChars", "LocalizeModule.kInvisibleChars", "Invisible Chars"},
    {"kDirtyLinesC", "LocalizeModule.kDirtyLinesC", "Dirty Lines:"},
    {"kLineNumbersC", "LocalizeModule.kLineNumbersC", "Line Numbers:"},
    {"kLineNumbersBackC", "LocalizeModule.kLineNumbersBackC", "Line Numbers Back:"},
    {"kDefaultTextColorC", "LocalizeModule.kDefaultTextColorC", "Default Text Color:"},
    {"kInvisibleCharsC", "LocalizeModule.kInvisibleCharsC", "Invisible Chars:"},
    {"kCheck", "LocalizeModule.kCheck", "Check"},
    {"kLineC", "LocalizeModule.kLineC", "Line:"},
    {"kLine", "LocalizeModule.kLine", "Line"},
    {"kExecute", "LocalizeModule.kExecute", "Execute"},
    {"kIrregularComment", "LocalizeModule.kIrregularComment", "Irregular comment..."},
    {"kIrregularLabel", "LocalizeModule.kIrregularLabel", "Irregular Label..."},
    {"kExport", "LocalizeModule.kExport", "Export"},
    {"kByte", "LocalizeModule.kByte", "Bytes"},
    {"kAbortedCompile", "LocalizeModule.kAbortedCompile", "Aborted processing..."},
    {"kMessage", "LocalizeModule.kMessage", "Message"},
    {"kProgram", "LocalizeModule.kProgram", "Program"},
    {"kOpen", "LocalizeModule.kOpen", "Open"},
    {"kInsertDefaultHomeSet", "LocalizeModule.kInsertDefaultHomeSet", "Default HOME setting"},
    {"kInsertStartUpProgram", "LocalizeModule.kInsertStartUpProgram", "START UP program"},
    {"kInsert", "LocalizeModule.kInsert", "Insert"},
    {"kInsertLabel", "LocalizeModule.kInsertLabel", "Label"},
    {"kStop", "LocalizeModule.kStop", "Stop"},
    {"kCommand", "LocalizeModule.kCommand", "Command"},
    {"kGoBack", "LocalizeModule.kGoBack", "Go Back..."},
    {"kGoForward", "LocalizeModule.kGoForward", "進む..."},
    {"kこのソースコード内のワードについて検索を行います", "LocalizeModule.kこのソースコード内のワードについて検索を行います", "Find the word in this code..."},
    {"kContents", "LocalizeModule.kContents", "Contents"},
    {"kLineComment", "LocalizeModule.kLineComment", "Line to comment"},
    {"kLineUncomment", "LocalizeModule.kLineUncomment", "Line to uncomment"},
    {"k実行文に戻す", "LocalizeModule.k実行文に戻す", "実行文に戻す"},
    {"k非実行文に置換する", "LocalizeModule.k非実行文に置換する", "非実行文に置換する"},
    {"kEditorSetting", "LocalizeModule.kEditorSetting", "Editor setting..."},
    {"kReturnBtn", "LocalizeModule.kReturnBtn", "戻る"},
    {"kDelete", "LocalizeModule.kDelete", "Delete"},
    {"kDeleteProgram", "LocalizeModule.kDeleteProgram", "Delete program..."},
    {"kNewProgram", "LocalizeModule.kNewProgram", "New Program..."},
    {"kDontSave", "LocalizeModule.kDontSave", "Don't Save"},
    {"kDoyouwanttosavechanges", "LocalizeModule.kDoyouwanttosavechanges", "Do you want to save changes to this program before closing?"},
    {"kIfyoudontsaveyourchangeswillbelost", "LocalizeModule.kIfyoudontsaveyourchangeswillbelost ", "If you don't save, your changes will be lost."},
    {"kExportP", "LocalizeModule.kExportP", "Export..."},
    {"kImportP", "LocalizeModule.kImportP", "Import..."},
    {"kDuplicate", "LocalizeModule.kDuplicate", "Duplicate"},
    {"kName", "LocalizeModule.kName", "Name"},
    {"kNote", "LocalizeModule.kNote", "Note"},
    {"kShowZorvaneWebpage", "LocalizeModule.kShowZorvaneWebpage", "Show Zorvane Webpage..."},
    {"kShowKELMORAblog", "LocalizeModule.kShowKELMORAblog", "Show KELMORA blog..."},
    {"kDate", "LocalizeModule.kDate", "Date"},
    {"kTime", "LocalizeModule.kTime", "Time"},
    {"kTeachC", "LocalizeModule.kTeachC", "Teach:"},
    {"kHome", "LocalizeModule.kHome", "Home"},
    {"kRead", "LocalizeModule.kRead", "Read"},
    {"kTorquePowerPriset", "LocalizeModule.kTorquePowerPriset", "Torque Power (%) Preset"},
    {"kServoAdjustPriset", "LocalizeModule.kServoAdjustPriset", "Servo Adjust Preset"},
    {"kTorqueOnOffPriset", "LocalizeModule.kTorqueOnOffPriset", "Torque On/Off Preset"},
    {"kPortCSelectDoubleClick", "LocalizeModule.kPortCSelectDoubleClick", "Choose Serial Port by double-click."},
    {"kNewMotion", "LocalizeModule.kNewMotion", "New Motion..."},
    {"kLeft", "LocalizeModule.kLeft", "Left"},
    {"kRight", "LocalizeModule.kRight", "Right"},
    {"kArm", "LocalizeModule.kArm", "Arm"},
    {"kLegs", "LocalizeModule.kLegs", "Legs"},
    {"kShoulder", "LocalizeModule.kShoulder", "Shoulder"},
    {"kElbow", "LocalizeModule.kElbow", "Elbow"},
    {"kHip", "LocalizeModule.kHip", "Hip"},
    {"kKnee", "LocalizeModule.kKnee", "Knee"},
    {"kAnkle", "LocalizeModule.kAnkle", "Ankle"},
    {"kUpperArm", "LocalizeModule.kUpperArm", "UpperArm"},
    {"kBody", "LocalizeModule.kBody", "Body"},
    {"kHand", "LocalizeModule.kHand", "Hand"},
    {"kDurationSec", "LocalizeModule.kDurationSec", "t (sec)"},
    {"kCheckValueP", "LocalizeModule.kCheckValueP", "Check value..."},
    {"kConvertTextEncoding", "LocalizeModule.kConvertTextEncoding", "Convert Text encoding..."},
    {"kOverwriteWithReadPose", "LocalizeModule.kOverwriteWithReadPose", "Overwrite with the read pose..."},
    {"kReadPoseNewly", "LocalizeModule.kReadPoseNewly", "Read pose newly..."},
    {"kOverwrite", "LocalizeModule.kOverwrite", "Overwrite"},
    {"kAdd", "LocalizeModule.kAdd", "Add"},
    {"kPose", "LocalizeModule.kPose", "Pose"},
    {"kFolder", "LocalizeModule.kFolder", "Folder"},
    {"kUntitled", "LocalizeModule.kUntitled", "Untitled"},
    {"kNewFolder", "LocalizeModule.kNewFolder", "New folder"},
    {"kOffline", "LocalizeModule.kOffline", "Offline"},
    {"kApplyPoseToPoseEditor", "LocalizeModule.kApplyPoseToPoseEditor", "Apply pose to pose editor..."},
    {"kTransfer", "LocalizeModule.kTransfer", "Transfer"},
    {"kConnectError", "LocalizeModule.kConnectError", "Error... can't connect..."},
    {"kErase", "LocalizeModule.kErase", "Erase"},
    {"kHasCompileError", "LocalizeModule.kHasCompileError", "The program includes some error. Please check it ..."},
    {"kOtherProcessingIsWorking", "LocalizeModule.kOtherProcessingIsWorking", "Other processing is working..."},
    {"kAVE", "LocalizeModule.kAVE", "AVE."},
    {"kTorquePercent", "LocalizeModule.kTorquePercent", "Torque %"},
    {"kRelativePosition", "LocalizeModule.kRelativePosition", "Relative Pos."},
    {"kAbsolutePosition", "LocalizeModule.kAbsolutePosition", "Absolute Pos."},
    {"kPosAdjustment", "LocalizeModule.kPosAdjustment", "Pos. Adjustment"},
    {"kArrayAddrS", "LocalizeModule.kArrayAddrS", "Array Addr.: "},
    {"kArray", "LocalizeModule.kArray", "Array"},
    {"kVariable", "LocalizeModule.kVariable", "Variable"},
    {"kStateOfServo", "LocalizeModule.kStateOfServo", "State of Servo"},
    {"kDigitalPortS", "LocalizeModule.kDigitalPortS", "Digital Port: "},
    {"kAnalogPortS", "LocalizeModule.kAnalogPortS", "Analog Port: "},
    {"kAcquire", "LocalizeModule.kAcquire", "Acquire"},
    {"kContinuation", "LocalizeModule.kContinuation", "Continuation: Interval = 1sec."},
    {"kAddr", "LocalizeModule.kAddr", "Addr."},
    {"kValue", "LocalizeModule.kValue", "Value"},
    {"kCmdReset", "LocalizeModule.kCmdReset", "Command Reset"},
    {"kCautionMinimunAngle", "LocalizeModule.kCautionMinimunAngle", "Caution minimum Angle"},
    {"kCautionMaximunAngle", "LocalizeModule.kCautionMaximunAngle", "Caution maximum Angle"},
    {"kSafelyMaximunAngle", "LocalizeModule.kSafelyMaximunAngle", "Safely maximum Angle"},
    {"kSafelyMinimunAngle", "LocalizeModule.kSafelyMinimunAngle", "Safely minimum Angle"},
    {"kMoveThere", "LocalizeModule.kMoveThere", "Move there"},
    {"kSetToPre", "LocalizeModule.kSetToPre", "Set to "},
    {"kSetToPost", "LocalizeModule.kSetToPost", ""},
    {"kBlockOutOfRange", "LocalizeModule.kBlockOutOfRange", "Block out-of-range"},
    {"kAssumeOutOfRangeError", "LocalizeModule.kAssumeOutOfRangeError", "Assume out-of-range an error"},
    {"kRangeOfServoAngle", "LocalizeModule.kRangeOfServoAngle", "Servo angle"},
    {"kServo", "LocalizeModule.kServo", "Servo"},
    {"kIRCode", "LocalizeModule.kIRCode", "IR Code"},
    {"kRegist", "LocalizeModule.kRegist", "Register"},
    {"kDeleteAll", "LocalizeModule.kDeleteAll", "Delete All"},
    {"kAssign", "LocalizeModule.kAssign", "Assign"},
    {"kWrite", "LocalizeModule.kWrite", "Write"},
    {"kPlay", "LocalizeModule.kPlay", "Play"},
    {"kStartS", "LocalizeModule.kStartS", "Start:"},
    {"kByou", "LocalizeModule.kByou", "sec"},
    {"kDurationS", "LocalizeModule.kDurationS", "Duration:"},
    {"kPlaySoundfileinTQMB", "LocalizeModule.kPlaySoundfileinTQMB", "Play the sound file in TQMB"},
    {"kTextToSound", "LocalizeModule.kTextToSound", "Text to sound"},
    {"kRecord", "LocalizeModule.kRecord", "Record"},
    {"kPlaySoundAndConvert", "LocalizeModule.kPlaySoundAndConvert", "Play sound and convert"},
    {"kConvertToVortabinWAV", "LocalizeModule.kConvertToVortabinWAV", "Convert to WAV for TQMB "},
    {"kSyntheticSoundSite", "LocalizeModule.kSyntheticSoundSite", "Synthetic Sound Site"},
    {"kSoundEditor", "LocalizeModule.kSoundEditor", "Sound Editor"},
    {"kSpeech", "LocalizeModule.kSpeech", "Speech"},
    {"kKan", "LocalizeModule.kKan", ""},
    {"kConnect", "LocalizeModule.kConnect", "Connect"},
    {"kDisconnect", "LocalizeModule.kDisconnect", "Disconnect"},
    {"kSetPoseAsHome", "LocalizeModule.kSetPoseAsHome", "Set as home position"},
    {"kHomeReset", "LocalizeModule.kHomeReset", "Home Reset"},
    {"kDoYouWantToSetThisPose", "LocalizeModule.kDoYouWantToSetThisPose", "Do you want to set this pose as HOME ?"},
    {"kZeroPosC", "LocalizeModule.kZeroPosC", "Home:"},
    {"kHomeAdjustPriset", "LocalizeModule.kHomeAdjustPriset", "Home Adjust Preset"},
    {"kPageSetupP", "LocalizeModule.kPageSetupP", "Page Setup..."},
    {"kPrintP", "LocalizeModule.kPrintP", "Print..."},
    {"kPrintSizeC", "LocalizeModule.kPrintSizeC", "Print Size: "},
    {"kInsertGyroSensorProgram", "LocalizeModule.kInsertGyroSensorProgram", "Gyro sensor program"},
    {"kCopyAsHTML", "LocalizeModule.kCopyAsHTML", "Copy as HTML"},
    {"kSitDown", "LocalizeModule.kSitDown", "Sit down"},
    {"kPowerON", "LocalizeModule.kPowerON", "Power ON"},
    {"kPowerOFF", "LocalizeModule.kPowerOFF", "Power OFF"},
    {"kS底屈背屈", "LocalizeModule.kS底屈背屈", "底屈←→背屈"},
    {"kS背屈底屈", "LocalizeModule.kS背屈底屈", "背屈←→底屈"},
    {"kS外反内反", "LocalizeModule.kS外反内反", "外反←→内反"},
    {"kS内反外反", "LocalizeModule.kS内反外反", "内反←→外反"},
    {"kReconnectGoHome", "LocalizeModule.kReconnectGoHome", "Go Home (Reconnect)"},
    {"kSpeedOptimization", "LocalizeModule.kSpeedOptimization", "Speed Optimization"},
    {"kDefaultPreviousPosition", "LocalizeModule.kDefaultPreviousPosition", "Default Previous Position"},
    {"kServoMaxSpeed", "LocalizeModule.kServoMaxSpeed", "Servo Max Speed (sec/60°)"},
    {"kBlankMeansHomePosition", "LocalizeModule.kBlankMeansHomePosition", "Blank means Home position...."},
    {"kUseDLinkKnee", "LocalizeModule.kUseDLinkKnee", "Use Double link knee"},
    {"kKneeLinkON", "LocalizeModule.kKneeLinkON", "Knee Link: ON"},
    {"kReverseWaist", "LocalizeModule.kReverseWaist", "Reverse waist"},
};

} // namespace

// The same table as a QList, in table order, so index i here is the entry that accessor i reads;
// the returned reference stays valid for the rest of the program.
const QList<Entry> &entries()
{
    // A function-local static: it is built from kEntries on the first call only, C++ guarantees a
    // single initialisation even if threads race, and later calls return the same list.
    static const QList<Entry> list(std::begin(kEntries), std::end(kEntries));
    return list;
}

// Returns the translation of key, or defaultText when none differs from the key. Both arguments
// are read as UTF-8, so keys and defaults in Japanese script behave like ASCII ones. The result is
// fresh per call: installing or removing a translator changes what the next call returns, not
// texts already handed out.
QString lookup(const char *key, const char *defaultText)
{
    // QCoreApplication::translate asks the installed translators in turn and, when none has a
    // translation for key in this context, returns key itself as a QString.
    const QString translated = QCoreApplication::translate("LocalizeModule", key);
    // Equality with the key is the sign of no translation. Example: with no translator,
    // lookup("kCancel", "Cancel") gets "kCancel" back and returns "Cancel"; a translation file
    // mapping kCancel to "Abbrechen" makes it return "Abbrechen". A translation that is exactly
    // the key text is treated as missing too.
    if (translated == QString::fromUtf8(key))
        return QString::fromUtf8(defaultText);
    return translated;
}

// A language code for the interface: "en" while the translations leave the first entry
// untranslated, else the language part of the default locale. It probes one entry only, so it
// tells whether a translation covering that key is installed, not which language that translation
// is in.
QString interfaceLanguage()
{
    // Index 0, key "kCancel" as the table stands; reordering the table changes which key is
    // probed.
    const char *key = kEntries[0].key;
    // The same no-translation test as lookup: an unchanged key counts as untranslated.
    if (QCoreApplication::translate("LocalizeModule", key) == QString::fromUtf8(key))
        return QStringLiteral("en");
    // QLocale() is the default locale, the system's unless the program set another. A name such as
    // "ja_JP" is cut at the first underscore, giving "ja"; a name without one, such as "C", is
    // returned whole.
    return QLocale().name().section(QLatin1Char('_'), 0, 0);
}

// Index 0, untranslated "Cancel". interfaceLanguage probes this same entry, so a translation file
// that leaves kCancel out makes the interface read as English even when it covers every other key.
QString kCancel() { return lookup(kEntries[0].key, kEntries[0].defaultText); }
// Translations are found by the key "kSelect", never by the English "Select", so rewording a
// default leaves existing translations in place.
QString kSelect() { return lookup(kEntries[1].key, kEntries[1].defaultText); }
QString kScan() { return lookup(kEntries[2].key, kEntries[2].defaultText); }
// The device name lies inside the default text, so each translation holds its own copy of it.
QString kMakeSDCard() { return lookup(kEntries[3].key, kEntries[3].defaultText); }
// Untranslated "Teaching time:", colon included; lookup returns the text whole and adds nothing.
QString kTime4TeachingC() { return lookup(kEntries[4].key, kEntries[4].defaultText); }
// Index 5, untranslated "Firm ver.", with its full stop as part of the text.
QString kFirmVer() { return lookup(kEntries[5].key, kEntries[5].defaultText); }
// The key is kTool while the default is the plural "Tools": only key and translation source text
// have to match, not key and default.
QString kTool() { return lookup(kEntries[6].key, kEntries[6].defaultText); }
// Indexes 7 to 9 give "Pose Editor", "Motion Editor" and "Program Editor" untranslated.
QString kPoseEditor() { return lookup(kEntries[7].key, kEntries[7].defaultText); }
QString kMotionEditor() { return lookup(kEntries[8].key, kEntries[8].defaultText); }
QString kProgramEditor() { return lookup(kEntries[9].key, kEntries[9].defaultText); }
QString kStatusCheck() { return lookup(kEntries[10].key, kEntries[10].defaultText); }
// Untranslated "Setup", without dots; index 48, kSetUpM, is the separate "Setup..." text, so the
// two translate independently.
QString kSetUp() { return lookup(kEntries[11].key, kEntries[11].defaultText); }
QString kSaveProgram() { return lookup(kEntries[12].key, kEntries[12].defaultText); }
QString kMotionGenerator() { return lookup(kEntries[13].key, kEntries[13].defaultText); }
QString kSelectTQMB4FDATAFolder() { return lookup(kEntries[14].key, kEntries[14].defaultText); }
QString kMicroSDCard() { return lookup(kEntries[15].key, kEntries[15].defaultText); }
// Index 16, "Select microSD Card", is a separate entry from index 15's "microSD Card", so each is
// translated on its own.
QString kSelectMicroSDCard() { return lookup(kEntries[16].key, kEntries[16].defaultText); }
QString kAbort() { return lookup(kEntries[17].key, kEntries[17].defaultText); }
QString kApply() { return lookup(kEntries[18].key, kEntries[18].defaultText); }
// Index 19, "Online"; its counterpart "Offline" is far down at index 172, read by kOffline.
QString kOnline() { return lookup(kEntries[19].key, kEntries[19].defaultText); }
QString kGoHome() { return lookup(kEntries[20].key, kEntries[20].defaultText); }
QString kTeaching() { return lookup(kEntries[21].key, kEntries[21].defaultText); }
// Indexes 22 and 23 give "Torque ON" and "Torque OFF"; the capitals are part of the defaults.
QString kTorqueON() { return lookup(kEntries[22].key, kEntries[22].defaultText); }
QString kTorqueOFF() { return lookup(kEntries[23].key, kEntries[23].defaultText); }
QString kVoltage() { return lookup(kEntries[24].key, kEntries[24].defaultText); }
// Untranslated "Torque:", a separate text from index 180's "Torque %".
QString kTorqueC() { return lookup(kEntries[25].key, kEntries[25].defaultText); }
QString kSave() { return lookup(kEntries[26].key, kEntries[26].defaultText); }
QString kInit() { return lookup(kEntries[27].key, kEntries[27].defaultText); }
// Indexes 28 to 38 have keys in Japanese script. The table stores them as UTF-8, translate reads
// its key as UTF-8, and lookup compares with QString::fromUtf8 of the same bytes, so the
// untranslated test works for them as for ASCII keys; index 28 gives "Upper limbs".
QString k上肢() { return lookup(kEntries[28].key, kEntries[28].defaultText); }
QString k左上肢() { return lookup(kEntries[29].key, kEntries[29].defaultText); }
QString k右上肢() { return lookup(kEntries[30].key, kEntries[30].defaultText); }
// Indexes 31 to 33 mirror 28 to 30 for the lower limbs: "Lower limbs", "Left lower limb", "Right
// lower limb".
QString k下肢() { return lookup(kEntries[31].key, kEntries[31].defaultText); }
QString k左下肢() { return lookup(kEntries[32].key, kEntries[32].defaultText); }
QString k右下肢() { return lookup(kEntries[33].key, kEntries[33].defaultText); }
QString k上肢と体幹() { return lookup(kEntries[34].key, kEntries[34].defaultText); }
QString k下肢と体幹() { return lookup(kEntries[35].key, kEntries[35].defaultText); }
QString k全身() { return lookup(kEntries[36].key, kEntries[36].defaultText); }
// Indexes 37 and 38 extend 34 and 35 with "rotation of body".
QString k上肢と体幹の回旋() { return lookup(kEntries[37].key, kEntries[37].defaultText); }
QString k下肢と体幹の回旋() { return lookup(kEntries[38].key, kEntries[38].defaultText); }
// Index 39 gives the About box title: AboutWindow::Layout sets it as the window title and widens
// the box when titleBarWidth measures it wider than 160 pixels, so a longer translation gives a
// wider box.
QString kAboutZorvane() { return lookup(kEntries[39].key, kEntries[39].defaultText); }
QString kHelp() { return lookup(kEntries[40].key, kEntries[40].defaultText); }
QString kEdit() { return lookup(kEntries[41].key, kEntries[41].defaultText); }
QString kFile() { return lookup(kEntries[42].key, kEntries[42].defaultText); }
// Indexes 43 to 47 give "Undo", "Cut", "Copy", "Paste" and "Select All"; "Redo" sits apart at
// index 69.
QString kUndo() { return lookup(kEntries[43].key, kEntries[43].defaultText); }
QString kCut() { return lookup(kEntries[44].key, kEntries[44].defaultText); }
QString kCopy() { return lookup(kEntries[45].key, kEntries[45].defaultText); }
QString kPaste() { return lookup(kEntries[46].key, kEntries[46].defaultText); }
QString kSelectAll() { return lookup(kEntries[47].key, kEntries[47].defaultText); }
// Index 48, "Setup..."; index 11 holds the form without dots.
QString kSetUpM() { return lookup(kEntries[48].key, kEntries[48].defaultText); }
// Index 49 gives "Quit"; index 50 is a separate question text ending in a question mark.
QString kQuit() { return lookup(kEntries[49].key, kEntries[49].defaultText); }
QString kQuitZorvane() { return lookup(kEntries[50].key, kEntries[50].defaultText); }
// Untranslated "Name of this setting:", colon included.
QString kNameOfThisSettingC() { return lookup(kEntries[51].key, kEntries[51].defaultText); }
// Indexes 52 to 58 have defaults in Japanese script joined by arrows; untranslated, lookup returns
// them as written, so they show in that script until a translation differs from the key.
QString kS屈曲伸展() { return lookup(kEntries[52].key, kEntries[52].defaultText); }
QString kS伸展屈曲() { return lookup(kEntries[53].key, kEntries[53].defaultText); }
QString kS外転内転() { return lookup(kEntries[54].key, kEntries[54].defaultText); }
QString kS内転外転() { return lookup(kEntries[55].key, kEntries[55].defaultText); }
QString kS外旋内旋() { return lookup(kEntries[56].key, kEntries[56].defaultText); }
QString kS内旋外旋() { return lookup(kEntries[57].key, kEntries[57].defaultText); }
// Index 58 joins three terms with two arrows; each of indexes 52 to 57 has one.
QString kS外旋内旋外旋() { return lookup(kEntries[58].key, kEntries[58].defaultText); }
// Untranslated "Adjust.:", full stop and colon both kept.
QString kAdjustC() { return lookup(kEntries[59].key, kEntries[59].defaultText); }
// Indexes 60 to 62 end in three dots; index 62, "is too long...", starts in lower case.
QString kOutofrangeP() { return lookup(kEntries[60].key, kEntries[60].defaultText); }
QString kNotfoundthelabelP() { return lookup(kEntries[61].key, kEntries[61].defaultText); }
QString kIstoolongP() { return lookup(kEntries[62].key, kEntries[62].defaultText); }
QString kLabel() { return lookup(kEntries[63].key, kEntries[63].defaultText); }
// Untranslated "bytes -> less than 80 bytes", in lower case; the 80 is fixed text, not filled in
// from a value.
QString kLessthan80bytes() { return lookup(kEntries[64].key, kEntries[64].defaultText); }
// Untranslated " to ", with a space at each end; lookup returns the spaces unchanged, and index 66
// gives " or " the same way.
QString kからS() { return lookup(kEntries[65].key, kEntries[65].defaultText); }
QString kまたはS() { return lookup(kEntries[66].key, kEntries[66].defaultText); }
QString kNumberofdataisincorrectP() { return lookup(kEntries[67].key, kEntries[67].defaultText); }
QString kWrongDataTypeP() { return lookup(kEntries[68].key, kEntries[68].defaultText); }
// Index 69, "Redo", sits away from "Undo" at 43; an entry inserted between them would shift Redo
// and every accessor after it.
QString kRedo() { return lookup(kEntries[69].key, kEntries[69].defaultText); }
QString kFind() { return lookup(kEntries[70].key, kEntries[70].defaultText); }
// Index 71, "Find...", is a separate key from index 70's "Find", so the forms with and without
// dots translate apart.
QString kFind1() { return lookup(kEntries[71].key, kEntries[71].defaultText); }
QString kFindNext() { return lookup(kEntries[72].key, kEntries[72].defaultText); }
// Untranslated "Replace and Find Next"; index 80 is the shorter "Replace && Find".
QString kReplaceFindNext() { return lookup(kEntries[73].key, kEntries[73].defaultText); }
// Indexes 74 and 75 end with a colon: "Find:" and "Replace With:".
QString kFindC() { return lookup(kEntries[74].key, kEntries[74].defaultText); }
QString kReplaceWithC() { return lookup(kEntries[75].key, kEntries[75].defaultText); }
QString kWrapAround() { return lookup(kEntries[76].key, kEntries[76].defaultText); }
QString kIgnoreCase() { return lookup(kEntries[77].key, kEntries[77].defaultText); }
QString kReplaceAll() { return lookup(kEntries[78].key, kEntries[78].defaultText); }
QString kReplace() { return lookup(kEntries[79].key, kEntries[79].defaultText); }
// Untranslated "Replace && Find". On a Qt button or menu item a single ampersand marks the
// shortcut letter and a doubled one shows one ampersand, so it reads "Replace & Find"; a
// translation needs the same doubling.
QString kReplaceFind() { return lookup(kEntries[80].key, kEntries[80].defaultText); }
QString kClear() { return lookup(kEntries[81].key, kEntries[81].defaultText); }
QString kClose() { return lookup(kEntries[82].key, kEntries[82].defaultText); }
QString kColor() { return lookup(kEntries[83].key, kEntries[83].defaultText); }
QString kBack() { return lookup(kEntries[84].key, kEntries[84].defaultText); }
QString kContextName() { return lookup(kEntries[85].key, kEntries[85].defaultText); }
QString kSyntaxColor() { return lookup(kEntries[86].key, kEntries[86].defaultText); }
// Indexes 87 to 97: every default ends with a colon except index 92's "Invisible Chars", which
// index 97 repeats with a colon as a separate entry.
QString kFontC() { return lookup(kEntries[87].key, kEntries[87].defaultText); }
QString kSizeC() { return lookup(kEntries[88].key, kEntries[88].defaultText); }
QString kBackColorC() { return lookup(kEntries[89].key, kEntries[89].defaultText); }
QString kCaretColorC() { return lookup(kEntries[90].key, kEntries[90].defaultText); }
QString kSelectionColorC() { return lookup(kEntries[91].key, kEntries[91].defaultText); }
QString kInvisibleChars() { return lookup(kEntries[92].key, kEntries[92].defaultText); }
QString kDirtyLinesC() { return lookup(kEntries[93].key, kEntries[93].defaultText); }
QString kLineNumbersC() { return lookup(kEntries[94].key, kEntries[94].defaultText); }
// Untranslated "Line Numbers Back:"; index 94 gives "Line Numbers:".
QString kLineNumbersBackC() { return lookup(kEntries[95].key, kEntries[95].defaultText); }
QString kDefaultTextColorC() { return lookup(kEntries[96].key, kEntries[96].defaultText); }
QString kInvisibleCharsC() { return lookup(kEntries[97].key, kEntries[97].defaultText); }
QString kCheck() { return lookup(kEntries[98].key, kEntries[98].defaultText); }
// Index 99 gives "Line:" and index 100 "Line", as separate keys.
QString kLineC() { return lookup(kEntries[99].key, kEntries[99].defaultText); }
QString kLine() { return lookup(kEntries[100].key, kEntries[100].defaultText); }
QString kExecute() { return lookup(kEntries[101].key, kEntries[101].defaultText); }
QString kIrregularComment() { return lookup(kEntries[102].key, kEntries[102].defaultText); }
QString kIrregularLabel() { return lookup(kEntries[103].key, kEntries[103].defaultText); }
// Index 104, "Export"; index 132 is "Export..." with dots.
QString kExport() { return lookup(kEntries[104].key, kEntries[104].defaultText); }
// The key is kByte, the default the plural "Bytes".
QString kByte() { return lookup(kEntries[105].key, kEntries[105].defaultText); }
QString kAbortedCompile() { return lookup(kEntries[106].key, kEntries[106].defaultText); }
QString kMessage() { return lookup(kEntries[107].key, kEntries[107].defaultText); }
QString kProgram() { return lookup(kEntries[108].key, kEntries[108].defaultText); }
QString kOpen() { return lookup(kEntries[109].key, kEntries[109].defaultText); }
// Indexes 110 and 111 give "Default HOME setting" and "START UP program"; the capitals are part of
// the defaults.
QString kInsertDefaultHomeSet() { return lookup(kEntries[110].key, kEntries[110].defaultText); }
QString kInsertStartUpProgram() { return lookup(kEntries[111].key, kEntries[111].defaultText); }
QString kInsert() { return lookup(kEntries[112].key, kEntries[112].defaultText); }
// Untranslated "Label", the same text as index 63's kLabel; the keys differ, so each can get its
// own translation.
QString kInsertLabel() { return lookup(kEntries[113].key, kEntries[113].defaultText); }
QString kStop() { return lookup(kEntries[114].key, kEntries[114].defaultText); }
QString kCommand() { return lookup(kEntries[115].key, kEntries[115].defaultText); }
QString kGoBack() { return lookup(kEntries[116].key, kEntries[116].defaultText); }
QString kGoForward() { return lookup(kEntries[117].key, kEntries[117].defaultText); }
// The key is a whole phrase in Japanese script; lookup treats it like any other key, and
// untranslated it gives "Find the word in this code...".
QString kこのソースコード内のワードについて検索を行います() { return lookup(kEntries[118].key, kEntries[118].defaultText); }
QString kContents() { return lookup(kEntries[119].key, kEntries[119].defaultText); }
QString kLineComment() { return lookup(kEntries[120].key, kEntries[120].defaultText); }
QString kLineUncomment() { return lookup(kEntries[121].key, kEntries[121].defaultText); }
// Indexes 122 and 123: each default is its key without the leading k, in Japanese script, and is
// shown as written when untranslated.
QString k実行文に戻す() { return lookup(kEntries[122].key, kEntries[122].defaultText); }
QString k非実行文に置換する() { return lookup(kEntries[123].key, kEntries[123].defaultText); }
QString kEditorSetting() { return lookup(kEntries[124].key, kEntries[124].defaultText); }
QString kReturnBtn() { return lookup(kEntries[125].key, kEntries[125].defaultText); }
QString kDelete() { return lookup(kEntries[126].key, kEntries[126].defaultText); }
QString kDeleteProgram() { return lookup(kEntries[127].key, kEntries[127].defaultText); }
// Untranslated "New Program..."; the motion form "New Motion..." is index 148.
QString kNewProgram() { return lookup(kEntries[128].key, kEntries[128].defaultText); }
// Untranslated "Don't Save", the apostrophe a plain character in the text.
QString kDontSave() { return lookup(kEntries[129].key, kEntries[129].defaultText); }
// Indexes 130 and 131 give the two sentences of the save question: "Do you want to save changes to
// this program before closing?" and "If you don't save, your changes will be lost.".
QString kDoyouwanttosavechanges() { return lookup(kEntries[130].key, kEntries[130].defaultText); }
QString kIfyoudontsaveyourchangeswillbelost() { return lookup(kEntries[131].key, kEntries[131].defaultText); }
QString kExportP() { return lookup(kEntries[132].key, kEntries[132].defaultText); }
QString kImportP() { return lookup(kEntries[133].key, kEntries[133].defaultText); }
QString kDuplicate() { return lookup(kEntries[134].key, kEntries[134].defaultText); }
QString kName() { return lookup(kEntries[135].key, kEntries[135].defaultText); }
QString kNote() { return lookup(kEntries[136].key, kEntries[136].defaultText); }
QString kShowZorvaneWebpage() { return lookup(kEntries[137].key, kEntries[137].defaultText); }
QString kShowKELMORAblog() { return lookup(kEntries[138].key, kEntries[138].defaultText); }
QString kDate() { return lookup(kEntries[139].key, kEntries[139].defaultText); }
QString kTime() { return lookup(kEntries[140].key, kEntries[140].defaultText); }
QString kTeachC() { return lookup(kEntries[141].key, kEntries[141].defaultText); }
QString kHome() { return lookup(kEntries[142].key, kEntries[142].defaultText); }
QString kRead() { return lookup(kEntries[143].key, kEntries[143].defaultText); }
// Indexes 144 to 146 and 230 are spelled Priset in their keys and Preset in their defaults;
// translation files must use the key spelling to be found. Index 144 gives "Torque Power (%)
// Preset".
QString kTorquePowerPriset() { return lookup(kEntries[144].key, kEntries[144].defaultText); }
QString kServoAdjustPriset() { return lookup(kEntries[145].key, kEntries[145].defaultText); }
QString kTorqueOnOffPriset() { return lookup(kEntries[146].key, kEntries[146].defaultText); }
// Untranslated a full sentence with its closing stop, "Choose Serial Port by double-click.".
QString kPortCSelectDoubleClick() { return lookup(kEntries[147].key, kEntries[147].defaultText); }
QString kNewMotion() { return lookup(kEntries[148].key, kEntries[148].defaultText); }
// Indexes 149 to 160 give single words: "Left", "Right", "Arm", "Legs", then joints and body parts
// up to "Hand".
QString kLeft() { return lookup(kEntries[149].key, kEntries[149].defaultText); }
QString kRight() { return lookup(kEntries[150].key, kEntries[150].defaultText); }
QString kArm() { return lookup(kEntries[151].key, kEntries[151].defaultText); }
QString kLegs() { return lookup(kEntries[152].key, kEntries[152].defaultText); }
QString kShoulder() { return lookup(kEntries[153].key, kEntries[153].defaultText); }
QString kElbow() { return lookup(kEntries[154].key, kEntries[154].defaultText); }
QString kHip() { return lookup(kEntries[155].key, kEntries[155].defaultText); }
QString kKnee() { return lookup(kEntries[156].key, kEntries[156].defaultText); }
QString kAnkle() { return lookup(kEntries[157].key, kEntries[157].defaultText); }
// Index 158 gives "UpperArm", written without a space.
QString kUpperArm() { return lookup(kEntries[158].key, kEntries[158].defaultText); }
QString kBody() { return lookup(kEntries[159].key, kEntries[159].defaultText); }
QString kHand() { return lookup(kEntries[160].key, kEntries[160].defaultText); }
QString kDurationSec() { return lookup(kEntries[161].key, kEntries[161].defaultText); }
QString kCheckValueP() { return lookup(kEntries[162].key, kEntries[162].defaultText); }
QString kConvertTextEncoding() { return lookup(kEntries[163].key, kEntries[163].defaultText); }
QString kOverwriteWithReadPose() { return lookup(kEntries[164].key, kEntries[164].defaultText); }
QString kReadPoseNewly() { return lookup(kEntries[165].key, kEntries[165].defaultText); }
QString kOverwrite() { return lookup(kEntries[166].key, kEntries[166].defaultText); }
QString kAdd() { return lookup(kEntries[167].key, kEntries[167].defaultText); }
QString kPose() { return lookup(kEntries[168].key, kEntries[168].defaultText); }
QString kFolder() { return lookup(kEntries[169].key, kEntries[169].defaultText); }
// Index 170, "Untitled"; index 171 gives "New folder", lower-case f as written.
QString kUntitled() { return lookup(kEntries[170].key, kEntries[170].defaultText); }
QString kNewFolder() { return lookup(kEntries[171].key, kEntries[171].defaultText); }
// Index 172, "Offline", the counterpart of index 19.
QString kOffline() { return lookup(kEntries[172].key, kEntries[172].defaultText); }
QString kApplyPoseToPoseEditor() { return lookup(kEntries[173].key, kEntries[173].defaultText); }
QString kTransfer() { return lookup(kEntries[174].key, kEntries[174].defaultText); }
QString kConnectError() { return lookup(kEntries[175].key, kEntries[175].defaultText); }
QString kErase() { return lookup(kEntries[176].key, kEntries[176].defaultText); }
// Untranslated the full sentence "The program includes some error. Please check it ...".
QString kHasCompileError() { return lookup(kEntries[177].key, kEntries[177].defaultText); }
QString kOtherProcessingIsWorking() { return lookup(kEntries[178].key, kEntries[178].defaultText); }
// Untranslated "AVE.", capitals and stop as written.
QString kAVE() { return lookup(kEntries[179].key, kEntries[179].defaultText); }
// Index 180, "Torque %", the percent sign part of the text.
QString kTorquePercent() { return lookup(kEntries[180].key, kEntries[180].defaultText); }
// Indexes 181 to 183 give "Relative Pos.", "Absolute Pos." and "Pos. Adjustment".
QString kRelativePosition() { return lookup(kEntries[181].key, kEntries[181].defaultText); }
QString kAbsolutePosition() { return lookup(kEntries[182].key, kEntries[182].defaultText); }
QString kPosAdjustment() { return lookup(kEntries[183].key, kEntries[183].defaultText); }
// Untranslated "Array Addr.: ", ending in a space after the colon; indexes 188 and 189 end the
// same way.
QString kArrayAddrS() { return lookup(kEntries[184].key, kEntries[184].defaultText); }
QString kArray() { return lookup(kEntries[185].key, kEntries[185].defaultText); }
QString kVariable() { return lookup(kEntries[186].key, kEntries[186].defaultText); }
QString kStateOfServo() { return lookup(kEntries[187].key, kEntries[187].defaultText); }
// Index 188 gives "Digital Port: " and index 189 "Analog Port: ", trailing spaces kept.
QString kDigitalPortS() { return lookup(kEntries[188].key, kEntries[188].defaultText); }
QString kAnalogPortS() { return lookup(kEntries[189].key, kEntries[189].defaultText); }
QString kAcquire() { return lookup(kEntries[190].key, kEntries[190].defaultText); }
// Untranslated "Continuation: Interval = 1sec."; the one-second interval is fixed in the text, not
// filled in.
QString kContinuation() { return lookup(kEntries[191].key, kEntries[191].defaultText); }
QString kAddr() { return lookup(kEntries[192].key, kEntries[192].defaultText); }
QString kValue() { return lookup(kEntries[193].key, kEntries[193].defaultText); }
QString kCmdReset() { return lookup(kEntries[194].key, kEntries[194].defaultText); }
// Indexes 195 to 198 have keys spelled Minimun and Maximun and defaults spelled minimum and
// maximum; translations must use the key spelling. The order is caution minimum, caution maximum,
// then safely maximum before safely minimum.
QString kCautionMinimunAngle() { return lookup(kEntries[195].key, kEntries[195].defaultText); }
QString kCautionMaximunAngle() { return lookup(kEntries[196].key, kEntries[196].defaultText); }
QString kSafelyMaximunAngle() { return lookup(kEntries[197].key, kEntries[197].defaultText); }
QString kSafelyMinimunAngle() { return lookup(kEntries[198].key, kEntries[198].defaultText); }
QString kMoveThere() { return lookup(kEntries[199].key, kEntries[199].defaultText); }
// Untranslated "Set to ", ending in a space that lookup keeps.
QString kSetToPre() { return lookup(kEntries[200].key, kEntries[200].defaultText); }
QString kSetToPost() { return lookup(kEntries[201].key, kEntries[201].defaultText); }
QString kBlockOutOfRange() { return lookup(kEntries[202].key, kEntries[202].defaultText); }
QString kAssumeOutOfRangeError() { return lookup(kEntries[203].key, kEntries[203].defaultText); }
// The key is kRangeOfServoAngle, the default the shorter "Servo angle".
QString kRangeOfServoAngle() { return lookup(kEntries[204].key, kEntries[204].defaultText); }
QString kServo() { return lookup(kEntries[205].key, kEntries[205].defaultText); }
QString kIRCode() { return lookup(kEntries[206].key, kEntries[206].defaultText); }
// The key is kRegist, the default "Register".
QString kRegist() { return lookup(kEntries[207].key, kEntries[207].defaultText); }
QString kDeleteAll() { return lookup(kEntries[208].key, kEntries[208].defaultText); }
QString kAssign() { return lookup(kEntries[209].key, kEntries[209].defaultText); }
QString kWrite() { return lookup(kEntries[210].key, kEntries[210].defaultText); }
QString kPlay() { return lookup(kEntries[211].key, kEntries[211].defaultText); }
// Untranslated "Start:"; index 214 gives "Duration:".
QString kStartS() { return lookup(kEntries[212].key, kEntries[212].defaultText); }
// Index 213 gives "sec".
QString kByou() { return lookup(kEntries[213].key, kEntries[213].defaultText); }
QString kDurationS() { return lookup(kEntries[214].key, kEntries[214].defaultText); }
QString kPlaySoundfileinTQMB() { return lookup(kEntries[215].key, kEntries[215].defaultText); }
QString kTextToSound() { return lookup(kEntries[216].key, kEntries[216].defaultText); }
QString kRecord() { return lookup(kEntries[217].key, kEntries[217].defaultText); }
QString kPlaySoundAndConvert() { return lookup(kEntries[218].key, kEntries[218].defaultText); }
// The default ends in a space, which lookup keeps.
QString kConvertToVortabinWAV() { return lookup(kEntries[219].key, kEntries[219].defaultText); }
QString kSyntheticSoundSite() { return lookup(kEntries[220].key, kEntries[220].defaultText); }
QString kSoundEditor() { return lookup(kEntries[221].key, kEntries[221].defaultText); }
QString kSpeech() { return lookup(kEntries[222].key, kEntries[222].defaultText); }
QString kKan() { return lookup(kEntries[223].key, kEntries[223].defaultText); }
QString kConnect() { return lookup(kEntries[224].key, kEntries[224].defaultText); }
QString kDisconnect() { return lookup(kEntries[225].key, kEntries[225].defaultText); }
// Index 226 gives "Set as home position"; index 227 gives "Home Reset".
QString kSetPoseAsHome() { return lookup(kEntries[226].key, kEntries[226].defaultText); }
QString kHomeReset() { return lookup(kEntries[227].key, kEntries[227].defaultText); }
// Untranslated the question "Do you want to set this pose as HOME ?", with a space before the
// question mark as written.
QString kDoYouWantToSetThisPose() { return lookup(kEntries[228].key, kEntries[228].defaultText); }
// The key is kZeroPosC, the default "Home:".
QString kZeroPosC() { return lookup(kEntries[229].key, kEntries[229].defaultText); }
// Index 230 gives "Home Adjust Preset"; its key uses the Priset spelling.
QString kHomeAdjustPriset() { return lookup(kEntries[230].key, kEntries[230].defaultText); }
// Indexes 231 and 232 give "Page Setup..." and "Print..."; index 233 gives "Print Size: " with a
// trailing space.
QString kPageSetupP() { return lookup(kEntries[231].key, kEntries[231].defaultText); }
QString kPrintP() { return lookup(kEntries[232].key, kEntries[232].defaultText); }
QString kPrintSizeC() { return lookup(kEntries[233].key, kEntries[233].defaultText); }
QString kInsertGyroSensorProgram() { return lookup(kEntries[234].key, kEntries[234].defaultText); }
QString kCopyAsHTML() { return lookup(kEntries[235].key, kEntries[235].defaultText); }
QString kSitDown() { return lookup(kEntries[236].key, kEntries[236].defaultText); }
QString kPowerON() { return lookup(kEntries[237].key, kEntries[237].defaultText); }
QString kPowerOFF() { return lookup(kEntries[238].key, kEntries[238].defaultText); }
// Indexes 239 to 242 have defaults in Japanese script with one arrow each, shown as written when
// untranslated, like indexes 52 to 57.
QString kS底屈背屈() { return lookup(kEntries[239].key, kEntries[239].defaultText); }
QString kS背屈底屈() { return lookup(kEntries[240].key, kEntries[240].defaultText); }
QString kS外反内反() { return lookup(kEntries[241].key, kEntries[241].defaultText); }
QString kS内反外反() { return lookup(kEntries[242].key, kEntries[242].defaultText); }
// Untranslated "Go Home (Reconnect)"; the plain "Go Home" is index 20.
QString kReconnectGoHome() { return lookup(kEntries[243].key, kEntries[243].defaultText); }
QString kSpeedOptimization() { return lookup(kEntries[244].key, kEntries[244].defaultText); }
QString kDefaultPreviousPosition() { return lookup(kEntries[245].key, kEntries[245].defaultText); }
// Untranslated "Servo Max Speed (sec/60°)"; the degree sign is stored as UTF-8 and
// QString::fromUtf8 turns it back into one character.
QString kServoMaxSpeed() { return lookup(kEntries[246].key, kEntries[246].defaultText); }
// Untranslated "Blank means Home position....", with four dots as written.
QString kBlankMeansHomePosition() { return lookup(kEntries[247].key, kEntries[247].defaultText); }
QString kUseDLinkKnee() { return lookup(kEntries[248].key, kEntries[248].defaultText); }
QString kKneeLinkON() { return lookup(kEntries[249].key, kEntries[249].defaultText); }
// Index 250, "Reverse waist", is the last entry. A new text goes after it with an accessor reading
// index 251, so no existing index moves.
QString kReverseWaist() { return lookup(kEntries[250].key, kEntries[250].defaultText); }

} // namespace LocalizeModule
