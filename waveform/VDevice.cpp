/*
 * Reads an instrument catalogue, a text file with bracketed sections whose indented lines form a
 * tree of makes, models and traces, and keeps one current entry at each level. Indentation sets
 * each line's level, splitFields cuts the line into fields, and addEntry fills missing fields from
 * defaults or from the parent entry. The select functions move the current make, model and trace
 * pointers down that tree, falling back to index 0. They copy the model's addresses and the
 * trace's preamble and postamble into the public fields. load and save keep the selection in a
 * settings file as make and model names plus a trace number.
 */
#include "waveform/VDevice.h"

#include <algorithm>

#include "platform/system/PathText.h"
#include "platform/system/ProfileFile.h"
#include "platform/system/ProfileLocation.h"
#include "platform/system/FileAccess.h"
#include "waveform/WaveUtilities.h"

namespace {

constexpr std::size_t profileTextChars = 127;

// The six blank characters of the C locale, tested directly.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// Fields of an entry: separated by white space or one comma; "..." and [...] run to
// their closing delimiter, whatever follows it up to the next separator is dropped; two
// commas in a row give an empty field.
std::vector<std::string> splitFields(std::string_view s, std::size_t maxFields) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && isSpace(s[i])) ++i;
    };
    auto isSep = [&](char c) { return isSpace(c) || c == ','; };
    // Example: Foo, "a b" ,,x gives Foo, a b, an empty field and x. At most maxFields fields are
    // taken, and the rest of the line is ignored.
    skipBlanks();
    while (i < s.size() && fields.size() < maxFields) {
        if (s[i] == ',') {
            fields.emplace_back();
            ++i;
            skipBlanks();
            continue;
        }
        std::string field;
        if (s[i] == '"' || s[i] == '[') {
            char close = s[i] == '"' ? '"' : ']';
            std::size_t end = s.find(close, i + 1);
            // An unclosed quote or bracket runs to the end of the line.
            if (end == std::string_view::npos) end = s.size();
            field = std::string(s.substr(i + 1, end - i - 1));
            i = std::min(end + 1, s.size());
            while (i < s.size() && !isSep(s[i])) ++i;
        } else {
            std::size_t start = i;
            while (i < s.size() && !isSep(s[i])) ++i;
            field = std::string(s.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        skipBlanks();
        // A single comma after a field is only its separator; a second comma in a row yields an
        // empty field.
        if (i < s.size() && s[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

// Returns a reference to either the field or the fallback; the callers below copy it within the
// same statement, while a temporary fallback still exists.
const std::string& fieldOr(const std::vector<std::string>& f, std::size_t i, const std::string& fallback) {
    return i < f.size() ? f[i] : fallback;
}

std::int32_t numberOr(const std::vector<std::string>& f, std::size_t i, std::int32_t fallback) {
    // A present but empty field still goes to textToInt32 rather than taking the fallback.
    return i < f.size() ? textToInt32(f[i]) : fallback;
}

}  // namespace

std::string VDevice::defaultCataloguePath() { return numora::userSettingsPath("waveform.cfg"); }

void VDevice::readCatalogue(const std::string& section) {
    // A catalogue is read once per device; later calls keep it.
    if (!makes_.empty()) return;
    std::string path = cataloguePath_.empty() ? defaultCataloguePath() : cataloguePath_;
    std::string text;
    // Any read result other than Ok counts as not found.
    bool found = !path.empty() && numora::readWholeFile(path, maxCatalogueBytes, text) == numora::FileRead::Ok;
    if (!found) {
        // Then the same name in the current directory.
        std::size_t slash = path.rfind('/');
        std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
        found = !bare.empty() && numora::readWholeFile(bare, maxCatalogueBytes, text) == numora::FileRead::Ok;
    }
    // Without a catalogue the device holds no makes, and every select call returns at once.
    if (found) readCatalogueText(text, section);
    // The indices and the user trace name are reset even when no file was found.
    makeIndex = modelIndex = traceIndex = 0;
    userTraceName_.clear();
}

void VDevice::readCatalogueText(const std::string& text, const std::string& section) {
    bool inSection = false;
    bool first = true;
    int previousColumn = 0, previousLevel = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t brk = text.find_first_of("\r\n", pos);
        std::size_t end = brk == std::string::npos ? text.size() : brk;
        std::string_view line(text.data() + pos, end - pos);
        // CR LF, a lone CR and a lone LF each end a line.
        pos = brk == std::string::npos
                  ? text.size()
                  : brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
        if (line.size() > maxLineLength) line = line.substr(0, maxLineLength);
        while (!line.empty() && (isSpace(line.back()) || line.back() == '\x1a')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            // The next header after the wanted section ends the read; the section name matches
            // without regard to case.
            if (inSection) break;
            inSection = numora::equalsCaseBlind(line.substr(1, line.size() - 2), section);
            continue;
        }
        if (!inSection) continue;
        int column = 0;
        std::size_t i = 0;
        // A tab moves to the next multiple of 4: column 2 plus a tab is 4, and column 4 plus a tab
        // is 8.
        for (; i < line.size() && isSpace(line[i]); ++i) column = line[i] == '\t' ? (column + 4) / 4 * 4 : column + 1;
        std::string_view body = line.substr(i);
        // body is never empty here, because the trimmed line ends in a non-blank character.
        if (body.front() == '%' || body.substr(0, 2) == "//") continue;
        int level;
        // A line may go at most one level deeper than the line before. After level 0, column 8
        // gives min(2, 1) = 1, a return to column 0 gives 0, and an unchanged column keeps the
        // level.
        if (first)
            level = 0;
        else if (column != previousColumn)
            level = std::min((column + 3) / 4, previousLevel + 1);
        else
            level = previousLevel;
        first = false;
        previousColumn = column;
        previousLevel = level;
        // addEntry drops a model line before any make, a trace line before any model, and any line
        // deeper than level 2.
        addEntry(level, splitFields(body, maxFields));
    }
    // The reader left the last records current; the selection starts at the first ones,
    // so what the set-up dialogs show is what the transfers call.
    if (!makes_.empty()) selectMake(0);
}

void VDevice::addEntry(int level, const std::vector<std::string>& f) {
    // make_ and model_ track the newest entry at each level, so a model attaches to the last make
    // and a trace to the last model.
    if (level == 0) {
        auto m = std::make_unique<Make>();
        m->name = fieldOr(f, 0, "<error>");
        m->destinations = fieldOr(f, 1, "FCGVM");
        m->makeLabel = fieldOr(f, 2, "Make:");
        m->modelLabel = fieldOr(f, 3, "Model:");
        m->traceLabel = fieldOr(f, 4, "Trace:");
        make_ = m.get();
        makes_.push_back(std::move(m));
    } else if (level == 1 && make_) {
        auto m = std::make_unique<Model>();
        m->name = fieldOr(f, 0, "<Error>");
        m->function = fieldOr(f, 1, "");
        m->startAddress = numberOr(f, 2, 0);
        m->stopAddress = numberOr(f, 3, 0);
        m->maxAddress = numberOr(f, 4, 0);
        m->preamble = fieldOr(f, 5, "");
        m->postamble = fieldOr(f, 6, "");
        // Destinations and labels that are left out fall back to the make's.
        m->destinations = fieldOr(f, 7, make_->destinations);
        m->modelLabel = fieldOr(f, 8, make_->modelLabel);
        m->traceLabel = fieldOr(f, 9, make_->traceLabel);
        model_ = m.get();
        make_->models.push_back(std::move(m));
    } else if (level == 2 && model_) {
        auto t = std::make_unique<Trace>();
        t->name = fieldOr(f, 0, "<error>");
        t->traceNumber = numberOr(f, 1, 0);
        // Addresses, preamble and postamble default to the model's, and the engine name defaults
        // to the trace's own name.
        t->startAddress = numberOr(f, 2, model_->startAddress);
        t->stopAddress = numberOr(f, 3, model_->stopAddress);
        t->engineName = fieldOr(f, 4, t->name);
        t->preamble = fieldOr(f, 5, model_->preamble);
        t->postamble = fieldOr(f, 6, model_->postamble);
        trace_ = t.get();
        model_->traces.push_back(std::move(t));
    }
}

int VDevice::makeCount() {
    // readCatalogue also zeroes the indices and clears the user trace name here.
    if (makes_.empty()) readCatalogue("");  // names no section: reads nothing
    return static_cast<int>(makes_.size());
}

void VDevice::selectMake(int index) {
    if (makes_.empty()) return;
    // An index out of range selects the first make rather than failing.
    if (index < 0 || index >= static_cast<int>(makes_.size())) index = 0;
    make_ = makes_[static_cast<std::size_t>(index)].get();
    makeIndex = index;
    makeName = make_->name;
    // Picking a make resets the model and trace to their first entries.
    selectModel(0);
}

void VDevice::selectModel(int index) {
    if (!make_) return;
    // A make without models clears the model and trace pointers but leaves the index, name and
    // addresses from before.
    if (make_->models.empty()) {
        model_ = nullptr;
        trace_ = nullptr;
        return;
    }
    if (index < 0 || index >= static_cast<int>(make_->models.size())) index = 0;
    model_ = make_->models[static_cast<std::size_t>(index)].get();
    modelIndex = index;
    // The trace is picked before the addresses are copied. The model's start and stop become both
    // the current addresses and their limits.
    selectTrace(0);
    modelName = model_->name;
    StartAddress = LimitsStart = model_->startAddress;
    StopAddress = LimitsStop = model_->stopAddress;
    MaxAddress = model_->maxAddress;
}

void VDevice::selectTrace(int index) {
    if (!model_) return;
    // A model without traces empties the preamble and postamble and keeps the old trace index.
    if (model_->traces.empty()) {
        trace_ = nullptr;
        preamble.clear();
        postamble.clear();
        return;
    }
    if (index < 0 || index >= static_cast<int>(model_->traces.size())) index = 0;
    trace_ = model_->traces[static_cast<std::size_t>(index)].get();
    traceIndex = index;
    preamble = trace_->preamble;
    postamble = trace_->postamble;
}

int VDevice::selectByNames(const std::string& wantedMake, const std::string& wantedModel, int wantedTrace) {
    // Names match exactly, case included, unlike the case-blind section headers.
    auto mk = std::find_if(makes_.begin(), makes_.end(), [&](const auto& m) { return m->name == wantedMake; });
    if (mk == makes_.end()) return 1;
    selectMake(static_cast<int>(mk - makes_.begin()));
    auto& models = make_->models;
    auto md = std::find_if(models.begin(), models.end(), [&](const auto& m) { return m->name == wantedModel; });
    // Returns 1 at the first miss and keeps whatever was selected up to there: a missing model
    // leaves the named make with its first model.
    if (md == models.end()) return 1;
    selectModel(static_cast<int>(md - models.begin()));
    // The trace is chosen by number, not name; a number out of range leaves trace 0 from
    // selectModel.
    if (wantedTrace < 0 || wantedTrace >= static_cast<int>(model_->traces.size())) return 1;
    selectTrace(wantedTrace);
    return 0;
}

void VDevice::makeInfo(std::string& name, int& modelCount) const {
    name = make_ ? make_->name : std::string();
    modelCount = make_ ? static_cast<int>(make_->models.size()) : 0;
}

void VDevice::makeLabels(std::string& makeLabel, std::string& modelLabel, std::string& traceLabel,
                         std::string& destinations) const {
    // Without a make, the outputs are left as they were.
    if (!make_) return;
    makeLabel = make_->makeLabel;
    modelLabel = make_->modelLabel;
    traceLabel = make_->traceLabel;
    destinations = make_->destinations;
}

void VDevice::modelLabels(std::string& modelLabel, std::string& traceLabel, std::string& destinations) const {
    if (!model_) return;
    modelLabel = model_->modelLabel;
    traceLabel = model_->traceLabel;
    destinations = model_->destinations;
}

void VDevice::modelInfo(std::string& name, std::string& pre, std::string& post, int& zero, int& traceCount) const {
    // zero is always 0, and traceCount is set even without a model; the name and the two strings
    // are then left untouched.
    zero = 0;
    traceCount = model_ ? static_cast<int>(model_->traces.size()) : 0;
    if (!model_) return;
    name = model_->name;
    pre = model_->preamble;
    post = model_->postamble;
}

VDevice::TraceInfo VDevice::traceInfo() const {
    TraceInfo info;
    // The function comes from the model even when no trace is selected.
    if (model_) info.function = model_->function;
    if (trace_) {
        info.traceName = trace_->name;
        info.tracePreamble = trace_->preamble;
        info.tracePostamble = trace_->postamble;
        info.engineName = trace_->engineName;
        info.traceNumber = trace_->traceNumber;
        info.startAddress = trace_->startAddress;
        info.stopAddress = trace_->stopAddress;
    }
    return info;
}

void VDevice::setUserTraceName(const char* text) {
    // Null gives an empty name; longer text is cut to userTraceNameLength characters.
    userTraceName_ = text ? std::string(text).substr(0, userTraceNameLength) : std::string();
}

void VDevice::copySelectionFrom(VDevice& other) {
    // The indices carry over, and an index past this catalogue's end falls back to 0.
    selectMake(other.makeIndex);
    selectModel(other.modelIndex);
    selectTrace(other.traceIndex);
    // These are copied after the selection so the other device's strings and addresses replace
    // those the select calls set.
    preamble = other.preamble;
    postamble = other.postamble;
    StartAddress = other.StartAddress;
    StopAddress = other.StopAddress;
    MaxAddress = other.MaxAddress;
    LimitsStart = other.LimitsStart;
    LimitsStop = other.LimitsStop;
}

void VDevice::load(const numora::ProfileFile& file, const char* section) {
    // TraceNum is read first because selectByNames needs it.
    traceIndex = readProfileLong(traceIndex, "TraceNum", file, section);
    std::string wantedMake = readProfileString(makeName, profileTextChars, "MakeName", file, section);
    std::string wantedModel = readProfileString(modelName, profileTextChars, "ModelName", file, section);
    // The saved names are kept even when this catalogue lacks them, so save writes them back
    // unchanged.
    makeName = wantedMake;
    modelName = wantedModel;
    // Its result is not checked; a failed match leaves the partial selection in place.
    selectByNames(wantedMake, wantedModel, traceIndex);
    setUserTraceName(readProfileString(userTraceName_, profileTextChars, "UserTraceName", file, section).c_str());
    preamble = readProfileString(preamble, profileTextChars, "PreambleString", file, section);
    postamble = readProfileString(postamble, profileTextChars, "PostambleString", file, section);
    // Read after the selection, so saved addresses override the model's.
    StartAddress = readProfileLong(StartAddress, "StartAddress", file, section);
    StopAddress = readProfileLong(StopAddress, "StopAddress", file, section);
    MaxAddress = readProfileLong(MaxAddress, "MaxAddress", file, section);
    LimitsStart = readProfileLong(LimitsStart, "LimitsStart", file, section);
    LimitsStop = readProfileLong(LimitsStop, "LimitsStop", file, section);
}

bool VDevice::save(numora::ProfileFile& file, const char* section) const {
    // Each write runs before && ok, so a failed key does not skip the rest.
    bool ok = writeProfileLong(traceIndex, "TraceNum", file, section);
    ok = writeProfileString(makeName, "MakeName", file, section) && ok;
    ok = writeProfileString(modelName, "ModelName", file, section) && ok;
    ok = writeProfileString(userTraceName_, "UserTraceName", file, section) && ok;
    ok = writeProfileString(preamble, "PreambleString", file, section) && ok;
    ok = writeProfileString(postamble, "PostambleString", file, section) && ok;
    ok = writeProfileLong(StartAddress, "StartAddress", file, section) && ok;
    ok = writeProfileLong(StopAddress, "StopAddress", file, section) && ok;
    ok = writeProfileLong(MaxAddress, "MaxAddress", file, section) && ok;
    ok = writeProfileLong(LimitsStart, "LimitsStart", file, section) && ok;
    ok = writeProfileLong(LimitsStop, "LimitsStop", file, section) && ok;
    return ok;
}
