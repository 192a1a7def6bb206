/*
 * Tests the device catalogue reader, device selection, the settings file and its range checks, and
 * the message texts. Catalogues are read from in-memory text. Settings files live in a temporary
 * directory, and each Setup is built from a catalogue path that does not exist, so it starts from
 * the defaults shown in kDefaultSettings. Loading is all or nothing: either every value in the
 * file is taken, or the load fails with a problem string and nothing is changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "WaveTestSupport.h"
#include "platform/system/ProfileFile.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/VDevice.h"
#include "waveform/WaveErrors.h"

using namespace wavetest;

namespace {

// Only the first [DownloadList] section is read; the header names match without regard to case,
// and the next header ends the section, so "Other" and "Late" never appear. Indentation sets the
// level: make, model, then trace. Lines starting with % or // are skipped. A make line holds a
// name, destinations and labels, and "Generic" gives no labels, so its make label takes the
// default "Make:".
const char* const kCatalogue =
    "[UploadList]\n"
    "Other, G\n"
    "[downloadlist]\n"
    "% make, destinations, labels\n"
    "Generic, GCF\n"
    "\tArbModel1, arb_dl, 0, 1023, 1024\n"
    "\t\tCH1, 1\n"
    "\t\tCH2, 2, 0, 511\n"
    "// a comment line\n"
    "Acme, \"V M\", [Make, here], ,Trace?\n"
    "   Small, acme_dl,, 7, 8, pre, post\n"
    "\t\t\tDeep, 9\n"
    "\tTwo, acme2\n"
    "[DownloadList]\n"
    "Late, F\n";

// These are the exact bytes a fresh Setup saves. TimeInterval is written rounded to six
// significant digits (4.88281e-06 for the exact 4.8828125e-06), and StopAddress 2047 is one below
// the 2048 points.
const char* const kDefaultSettings =
    "[Setup]\n"
    "Amplitude=1\n"
    "Frequency=100\n"
    "TimeInterval=4.88281e-06\n"
    "StartTime=0\n"
    "NumDataPts=2048\n"
    "DownloadDevice=0\n"
    "DownloadBoardAddr=\n"
    "DownloadDeviceAddr=\n"
    "DownloadFileName=\n"
    "UploadDevice=0\n"
    "UploadBoardAddr=\n"
    "UploadDeviceAddr=\n"
    "DownloadBus=0\n"
    "UploadBus=0\n"
    "MentalMode=1\n"
    "OverflowControl=0\n"
    "DownloadMode=0\n"
    "[Upload]\n"
    "TraceNum=0\n"
    "MakeName=Make ?\n"
    "ModelName=Model ?\n"
    "UserTraceName=\n"
    "PreambleString=\n"
    "PostambleString=\n"
    "StartAddress=0\n"
    "StopAddress=2047\n"
    "MaxAddress=2048\n"
    "LimitsStart=0\n"
    "LimitsStop=2047\n"
    "[Download]\n"
    "TraceNum=0\n"
    "MakeName=Make ?\n"
    "ModelName=Model ?\n"
    "UserTraceName=\n"
    "PreambleString=\n"
    "PostambleString=\n"
    "StartAddress=0\n"
    "StopAddress=2047\n"
    "MaxAddress=2048\n"
    "LimitsStart=0\n"
    "LimitsStop=2047\n";

class SettingsFiles : public TempDir {
protected:
    // dir_ comes from the TempDir fixture, so every file path lands in a fresh temporary
    // directory.
    std::string path(const char* name) const { return (dir_ / name).string(); }
};

}  // namespace

TEST(Catalogue, ReadsItsOwnSectionByIndentation) {
    VDevice d;
    d.readCatalogueText(kCatalogue, "DownloadList");
    const auto& makes = d.makes();
    ASSERT_EQ(makes.size(), 2u);
    EXPECT_EQ(makes[0]->name, "Generic");
    EXPECT_EQ(makes[0]->destinations, "GCF");
    EXPECT_EQ(makes[0]->makeLabel, "Make:");
    ASSERT_EQ(makes[0]->models.size(), 1u);
    const auto& arb = *makes[0]->models[0];
    EXPECT_EQ(arb.function, "arb_dl");
    EXPECT_EQ(arb.stopAddress, 1023);
    EXPECT_EQ(arb.maxAddress, 1024);
    // A model with no destinations of its own takes the make's, and a trace with no stop address
    // of its own takes the model's; CH2 gives its own value of 511.
    EXPECT_EQ(arb.destinations, "GCF");  // the make's
    ASSERT_EQ(arb.traces.size(), 2u);
    EXPECT_EQ(arb.traces[0]->stopAddress, 1023);  // the model's
    EXPECT_EQ(arb.traces[0]->engineName, "CH1");
    EXPECT_EQ(arb.traces[1]->traceNumber, 2);
    EXPECT_EQ(arb.traces[1]->stopAddress, 511);

    // Quoted and bracketed fields, an empty field between commas, and labels.
    const auto& acme = *makes[1];
    EXPECT_EQ(acme.destinations, "V M");
    EXPECT_EQ(acme.makeLabel, "Make, here");
    EXPECT_EQ(acme.modelLabel, "");
    EXPECT_EQ(acme.traceLabel, "Trace?");
    ASSERT_EQ(acme.models.size(), 2u);
    const auto& small = *acme.models[0];  // 3 spaces: (3 + 3) div 4 = 1, a model
    EXPECT_EQ(small.startAddress, 0);     // the empty field
    EXPECT_EQ(small.stopAddress, 7);
    EXPECT_EQ(small.preamble, "pre");
    // The test comments count three tabs as column 12, one tab as four columns.
    ASSERT_EQ(small.traces.size(), 1u);  // column 12 after a model: at most a trace
    EXPECT_EQ(small.traces[0]->name, "Deep");
    EXPECT_EQ(small.traces[0]->preamble, "pre");
    EXPECT_EQ(acme.models[1]->name, "Two");

    // Right after reading, the first make, model and trace are selected: the records, the
    // indices, the names and the addresses agree.
    EXPECT_EQ(d.traceInfo().traceName, "CH1");
    EXPECT_EQ(d.traceInfo().function, "arb_dl");
    EXPECT_EQ(d.makeIndex, 0);
    EXPECT_EQ(d.makeName, "Generic");
    EXPECT_EQ(d.modelName, "ArbModel1");
    EXPECT_EQ(d.StopAddress, 1023);
    EXPECT_EQ(d.MaxAddress, 1024);
}

// Each case reads its text as section "S", then checks the number of makes, the number of models
// under the first make and the first model's name.
TEST(Catalogue, FieldAndLevelRules) {
    struct Case {
        const char* what;
        const char* text;
        int makes, modelsOfFirst;
        const char* firstModelName;
    } cases[] = {
        {"two tabs under a make is a model", "[S]\nM\n\t\tX, f\n", 1, 1, "X"},
        {"a first entry is a make whatever its indent", "[S]\n\t\tM\n\t\t\tX\n", 1, 1, "X"},
        {"bracket field holds commas", "[S]\nM\n\t[1, 2], f\n", 1, 1, "1, 2"},
        {"characters after a closing quote are dropped", "[S]\nM\n\t\"ab\"cd, f\n", 1, 1, "ab"},
        {"section name without case", "[s]\nM\n\tX\n", 1, 1, "X"},
        {"no section of that name", "[T]\nM\n", 0, 0, ""},
        {"reading stops at the next header", "[S]\nM\n[S]\nN\n\tX\n", 1, 0, ""},
        {"CR LF and trailing blanks", "[S]\r\nM  \r\n\tX \t\r\n", 1, 1, "X"},
    };
    for (const Case& c : cases) {
        VDevice d;
        d.readCatalogueText(c.text, "S");
        ASSERT_EQ(static_cast<int>(d.makes().size()), c.makes) << c.what;
        if (c.makes == 0) continue;
        ASSERT_EQ(static_cast<int>(d.makes()[0]->models.size()), c.modelsOfFirst) << c.what;
        if (c.modelsOfFirst) {
            EXPECT_EQ(d.makes()[0]->models[0]->name, c.firstModelName) << c.what;
        }
    }
    VDevice empties;
    // In "a,,b" the empty middle field gives an empty function, and "b" parses as address 0.
    empties.readCatalogueText("[S]\nM\n\ta,,b\n", "S");
    const auto& m = *empties.makes()[0]->models[0];
    EXPECT_EQ(m.name, "a");
    EXPECT_EQ(m.function, "");
    EXPECT_EQ(m.startAddress, 0);  // "b" has no digits
}

TEST(Catalogue, Selection) {
    VDevice d;
    d.readCatalogueText(kCatalogue, "DownloadList");
    d.selectMake(1);
    // With make 1 selected, "Small" is its model 0, so the device takes Small's addresses and
    // preamble.
    d.selectModel(5);  // beyond the 2 models: model 0
    EXPECT_EQ(d.modelIndex, 0);
    EXPECT_EQ(d.modelName, "Small");
    EXPECT_EQ(d.StopAddress, 7);
    EXPECT_EQ(d.MaxAddress, 8);
    EXPECT_EQ(d.preamble, "pre");

    // selectByNames returns 0 when it finds the make, model and trace. It returns 1 when a name
    // does not match exactly or the model has no traces. Even then the matching model becomes
    // selected, as "Two" shows.
    EXPECT_EQ(d.selectByNames("Generic", "ArbModel1", 1), 0);
    auto info = d.traceInfo();
    EXPECT_EQ(info.traceName, "CH2");
    EXPECT_EQ(info.function, "arb_dl");
    EXPECT_EQ(info.stopAddress, 511);
    EXPECT_EQ(d.StopAddress, 1023);                            // a trace's own range leaves the endpoint's alone
    EXPECT_EQ(d.selectByNames("generic", "ArbModel1", 0), 1);  // names compare with case
    EXPECT_EQ(d.selectByNames("Acme", "Two", 0), 1);           // no traces
    EXPECT_EQ(d.modelName, "Two");

    // The user trace name keeps at most 63 characters, and a null pointer clears it.
    d.setUserTraceName(std::string(100, 'u').c_str());
    EXPECT_EQ(d.userTraceName(), std::string(63, 'u'));
    d.setUserTraceName(nullptr);
    EXPECT_EQ(d.userTraceName(), "");
}

TEST_F(SettingsFiles, DefaultsSaveByteForByteAndLoadBack) {
    ::Setup s(nullptr, path("none.cfg"));
    ASSERT_TRUE(s.save(path("waveform.ini")));
    EXPECT_EQ(readFile(path("waveform.ini")), kDefaultSettings);

    // Loading reads the rounded interval and the re-apply step puts the exact one back.
    ::Setup t(nullptr, path("none.cfg"));
    // The amplitude is set to 3 first, so reading 1 back proves that the load replaced it.
    t.setAmplitude(3);
    ASSERT_TRUE(t.load(path("waveform.ini")));
    EXPECT_EQ(t.amplitude(), 1.0);
    // The interval is computed again from the points and the frequency: 1 / (2048 × 100) =
    // 4.8828125e-06 exactly, not the rounded value in the file. Saving rounds it the same way, so
    // the two files match byte for byte.
    EXPECT_EQ(t.timeInterval(), 1.0 / (2048 * 100.0));
    ASSERT_TRUE(t.save(path("again.ini")));
    EXPECT_EQ(readFile(path("again.ini")), kDefaultSettings);
}

TEST_F(SettingsFiles, LoadTakesValuesWithinTheirRanges) {
    writeFile(path("cat.cfg"), kCatalogue);
    // Sections and keys match without case, and the comment line is kept. The board address of 200
    // characters is cut to 127.
    writeFile(path("s.ini"),
              "; edited by hand\n[SETUP]\nnumdatapts=512\nAmplitude=2.5\nFrequency=50\nDownloadBoardAddr=" +
                  std::string(200, 'g') +
                  "\n[download]\nMakeName=Generic\nModelName=ArbModel1\nTraceNum=1\n"
                  "StopAddress=100\nUserTraceName=mine\n[Upload]\nStopAddress=100\n");
    ::Setup s(nullptr, path("cat.cfg"));
    std::string problem;
    ASSERT_TRUE(s.load(path("s.ini"), &problem)) << problem;
    EXPECT_EQ(s.numDataPts(), 512);
    EXPECT_EQ(s.amplitude(), 2.5);
    // 1 / (512 × 50) = 3.90625e-05.
    EXPECT_EQ(s.timeInterval(), 1.0 / (512 * 50.0));
    EXPECT_EQ(s.DownloadBoardAddr, std::string(127, 'g'));
    EXPECT_EQ(s.downloadDevice().traceInfo().traceName, "CH2");
    EXPECT_EQ(s.uploadDevice().StopAddress, 100);    // the file overrides the selection
    // With 512 points, the download range ends at 511, even though the file asked for a stop
    // address of 100.
    EXPECT_EQ(s.downloadDevice().StopAddress, 511);  // ... but the re-applied size resets this one
    EXPECT_EQ(s.downloadDevice().userTraceName(), "mine");

    // Saving keeps the hand-made lines and the order.
    ASSERT_TRUE(s.save(path("s.ini")));
    std::string saved = readFile(path("s.ini"));
    // rfind at position 0 returning 0 means the saved file still begins with the original lines,
    // with their original spelling and order.
    EXPECT_EQ(saved.rfind("; edited by hand\n[SETUP]\nnumdatapts=512\n", 0), 0u);
}

// A catalogue model that names no capacity gives MaxAddress 0: the file saved with it loads
// again at the next start instead of being refused as damaged.
TEST_F(SettingsFiles, ACapacityOfZeroSavesAndLoadsBack) {
    ::Setup s(nullptr, path("none.cfg"));
    // A MaxAddress of 0 is set directly on both devices, without a catalogue.
    s.downloadDevice().MaxAddress = 0;
    s.uploadDevice().MaxAddress = 0;
    ASSERT_TRUE(s.save(path("zero.ini")));
    ::Setup t(nullptr, path("none.cfg"));
    std::string problem;
    ASSERT_TRUE(t.load(path("zero.ini"), &problem)) << problem;
    EXPECT_EQ(t.downloadDevice().MaxAddress, 0);
    EXPECT_EQ(t.uploadDevice().MaxAddress, 0);
}

// A value outside its range refuses the whole file: a damaged amplitude or frequency would
// otherwise divide by zero in every view and readout.
TEST_F(SettingsFiles, LoadRefusesValuesOutOfRangeAndChangesNothing) {
    // Each bad line comes after lines that change MentalMode and DownloadBoardAddr, so a refusal
    // must also undo values read earlier in the same file, as the checks below show.
    struct Case {
        const char* line;
        const char* problem;
    } cases[] = {
        {"Amplitude=0", "Amplitude=0 is out of range"},
        {"Amplitude=100000.5", "Amplitude=100000.5 is out of range"},
        {"Frequency=0", "Frequency=0 is out of range"},
        {"Frequency=nan", "Frequency=nan is out of range"},
        {"Frequency=-3", "Frequency=-3 is out of range"},
        {"Frequency=abc", "Frequency=abc is out of range"},
        // The sample time 1 / (points x frequency) must be a positive normal number.
        {"Frequency=1e308", "Frequency=1e308 is out of range"},
        {"Frequency=1e-320", "Frequency=1e-320 is out of range"},
        {"NumDataPts=2048\nFrequency=1e305", "Frequency=1e305 is out of range"},
        {"Frequency=1e305\nNumDataPts=512", "Frequency=1e305 is out of range"},
        {"StartTime=inf", "StartTime=inf is out of range"},
        {"NumDataPts=5000", "NumDataPts=5000 is out of range"},
        {"NumDataPts=2000000000", "NumDataPts=2000000000 is out of range"},
        {"OverflowControl=7", "OverflowControl=7 is out of range"},
        {"DownloadMode=-1", "DownloadMode=-1 is out of range"},
        // An integer is read once, as an integer: 0x10 is 0, not 16.
        {"NumDataPts=0x10", "NumDataPts=0x10 is out of range"},
        {"NumDataPts=1e3", "NumDataPts=1e3 is out of range"},
        {"[Download]\nMaxAddress=-2147483648", "MaxAddress=-2147483648 is out of range in [Download]"},
        {"[Download]\nMaxAddress=-5", "MaxAddress=-5 is out of range in [Download]"},
        {"[Upload]\nMaxAddress=-1", "MaxAddress=-1 is out of range in [Upload]"},
        {"[Upload]\nStopAddress=-2147483648", "StopAddress=-2147483648 is out of range in [Upload]"},
        {"[Upload]\nStopAddress=-2", "StopAddress=-2 is out of range in [Upload]"},
        {"[Upload]\nStartAddress=-1", "StartAddress=-1 is out of range in [Upload]"},
        {"[Upload]\nLimitsStart=-2147483648", "LimitsStart=-2147483648 is out of range in [Upload]"},
        {"[Upload]\nLimitsStop=-9", "LimitsStop=-9 is out of range in [Upload]"},
        {"[Download]\nStartAddress=-2147483648", "StartAddress=-2147483648 is out of range in [Download]"},
        {"[Download]\nStopAddress=-3", "StopAddress=-3 is out of range in [Download]"},
        {"[Download]\nLimitsStart=-1", "LimitsStart=-1 is out of range in [Download]"},
        {"[Download]\nLimitsStop=-2147483648", "LimitsStop=-2147483648 is out of range in [Download]"},
    };
    // A fresh Setup for each case, so every check compares against the defaults.
    for (const Case& c : cases) {
        writeFile(path("bad.ini"), std::string("[Setup]\nMentalMode=0\nDownloadBoardAddr=x\n") + c.line + "\n");
        ::Setup s(nullptr, path("none.cfg"));
        std::string problem;
        EXPECT_FALSE(s.load(path("bad.ini"), &problem)) << c.line;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(s.amplitude(), 1.0) << c.line;
        EXPECT_EQ(s.frequency(), 100.0) << c.line;
        EXPECT_EQ(s.numDataPts(), 2048) << c.line;
        EXPECT_EQ(s.MentalMode, 1) << c.line;
        EXPECT_EQ(s.DownloadBoardAddr, "") << c.line;
        EXPECT_EQ(s.downloadDevice().StopAddress, 2047) << c.line;
    }
}

TEST(SetupRanges, CodesAndDerivedValues) {
    ::Setup s(nullptr, "/nonexistent/none.cfg");
    // A refused amplitude keeps the previous one, so after the list, the last accepted value,
    // 0.001, remains.
    struct Case {
        double amplitude;
        std::int32_t code;
    } amps[] = {{100000, 0},
                {100000.5, WaveAmplitudeRange},
                {0.0, WaveAmplitudeRange},
                {-1, WaveAmplitudeRange},
                {NAN, WaveAmplitudeRange},
                {0.001, 0}};
    for (const auto& c : amps) EXPECT_EQ(s.setAmplitude(c.amplitude), c.code) << c.amplitude;
    EXPECT_EQ(s.amplitude(), 0.001);
    EXPECT_EQ(s.setFrequency(0), WaveFrequencyRange);
    EXPECT_EQ(s.setFrequency(INFINITY), WaveFrequencyRange);
    EXPECT_EQ(s.setFrequency(NAN), WaveFrequencyRange);
    EXPECT_EQ(s.setFrequency(1e308), WaveFrequencyRange);
    EXPECT_EQ(s.setFrequency(1e-320), WaveFrequencyRange);
    EXPECT_EQ(s.frequency(), 100.0);
    // Every frequency was refused, so the interval stays 1 / (2048 × 100).
    EXPECT_EQ(s.timeInterval(), 4.8828125e-06);

    s.downloadDevice().MaxAddress = 1000;
    // Seven points are refused and the count stays 2048. After that call, the download range reads
    // 0 to 999, one below the maximum of 1000.
    EXPECT_EQ(s.setNumPoints(7, false), WaveSizeRange);
    EXPECT_EQ(s.numDataPts(), 2048);
    EXPECT_EQ(s.downloadDevice().StartAddress, 0);
    EXPECT_EQ(s.downloadDevice().StopAddress, 999);
    EXPECT_EQ(s.setNumPoints(512, true), 0);
    EXPECT_EQ(s.timeInterval(), 1.0 / (512 * 100.0));
    // A catalogue may give the lowest 32-bit maximum: the last address stays the lowest,
    // with no overflow (the sanitizer tree checks).
    s.downloadDevice().MaxAddress = INT32_MIN;
    s.setNumPoints(512, false);
    EXPECT_EQ(s.downloadDevice().StopAddress, INT32_MIN);
    // MaxAddress goes back to 1000 so the calls that follow work with an ordinary range.
    s.downloadDevice().MaxAddress = 1000;
    s.setNumPoints(512, false);

    s.setNumPoints(2048, true);
    s.updateGrid();
    EXPECT_DOUBLE_EQ(s.grid().timeSpacing, 0.00125);
    // The grid only changes when updateGrid is called again after MentalMode is changed.
    s.MentalMode = 0;
    s.updateGrid();
    EXPECT_DOUBLE_EQ(s.grid().timeSpacing, 0.000256);
    EXPECT_DOUBLE_EQ(s.grid().valueSpacing, 0.0005);
}

TEST(WaveMessages, TextsOfTheCodes) {
    struct Case {
        std::int32_t code;
        const char* text;
    } cases[] = {
        {1, "QALIX Parser\nError"},
        {1001, "QALIX Parser\nInternal Error #1"},
        {13, "Amplitude value is out of range, try again"},
        {30, "GPIB Error - ECIC Function requires GPIB board to be CIC "},
        {54, "VSerial Error: Driver error"},
        {0, ""},
        {55, ""},
        {60, ""},
        {70, ""},
        {71, ""},
        {999, ""},
        {-1, ""},
        {1003, ""},
    };
    // Codes with no text, including 0, negative codes and codes between or past the listed ones,
    // give an empty string.
    for (const auto& c : cases) EXPECT_EQ(messageText(c.code), c.text) << c.code;
}
