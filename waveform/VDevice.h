#pragma once
// One transfer endpoint (download or upload). It reads its section of the instrument
// catalogue, a text file that lists makes, models and traces by indentation, and keeps
// the user's selection in that tree with the addresses, preamble, postamble and a user
// trace name that the transfer calls need; the selection is kept in the settings file.
//
// The catalogue is outside input: lines are cut at 1024 characters, a file above
// maxCatalogueBytes reads as no catalogue, numbers are read by their leading digits and
// held within 32 bits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace numora {
class ProfileFile;
}

class VDevice {
public:
    static constexpr std::size_t maxCatalogueBytes = 4u << 20;
    static constexpr std::size_t maxLineLength = 1024;
    static constexpr std::size_t maxFields = 16;
    static constexpr std::size_t userTraceNameLength = 63;

    struct Trace {
        std::string name;
        std::int32_t traceNumber = 0;
        std::int32_t startAddress = 0, stopAddress = 0;
        std::string engineName, preamble, postamble;
    };
    struct Model {
        std::string name, function;
        std::int32_t startAddress = 0, stopAddress = 0, maxAddress = 0;
        std::string preamble, postamble, destinations, modelLabel, traceLabel;
        std::vector<std::unique_ptr<Trace>> traces;
    };
    struct Make {
        std::string name, destinations, makeLabel, modelLabel, traceLabel;
        std::vector<std::unique_ptr<Model>> models;
    };
    struct TraceInfo {
        std::string traceName, tracePreamble, tracePostamble, function, engineName;
        std::int32_t traceNumber = 0, startAddress = 0, stopAddress = 0;
    };

    VDevice() = default;
    VDevice(const VDevice&) = delete;
    VDevice& operator=(const VDevice&) = delete;

    // The catalogue file read by readCatalogue ("" for the default place).
    void setCataloguePath(const std::string& path) { cataloguePath_ = path; }
    static std::string defaultCataloguePath();

    void readCatalogue(const std::string& section);
    // Parses catalogue text directly (what readCatalogue does with the file's bytes); the
    // first make, model and trace are then selected.
    void readCatalogueText(const std::string& text, const std::string& section);
    int makeCount();
    void selectMake(int index);
    void selectModel(int index);
    void selectTrace(int index);
    // 0 when make, model and trace were all found; 1 otherwise (the selection made so far
    // stays).
    int selectByNames(const std::string& makeName, const std::string& modelName, int traceIndex);
    void makeInfo(std::string& name, int& modelCount) const;
    void makeLabels(std::string& makeLabel, std::string& modelLabel, std::string& traceLabel,
                    std::string& destinations) const;
    void modelLabels(std::string& modelLabel, std::string& traceLabel, std::string& destinations) const;
    void modelInfo(std::string& name, std::string& preamble, std::string& postamble, int& zero, int& traceCount) const;
    TraceInfo traceInfo() const;
    void setUserTraceName(const char* text);
    const std::string& userTraceName() const { return userTraceName_; }
    void copySelectionFrom(VDevice& other);

    void load(const numora::ProfileFile& file, const char* section);
    bool save(numora::ProfileFile& file, const char* section) const;

    const std::vector<std::unique_ptr<Make>>& makes() const { return makes_; }
    const Make* currentMake() const { return make_; }
    const Model* currentModel() const { return model_; }
    const Trace* currentTrace() const { return trace_; }

    std::int32_t makeIndex = 0, modelIndex = 0, traceIndex = 0;
    std::string makeName = "Make ?";
    std::string modelName = "Model ?";
    std::string preamble, postamble;
    std::int32_t StartAddress = 0, StopAddress = 2047, MaxAddress = 2048;
    std::int32_t LimitsStart = 0, LimitsStop = 2047;

private:
    void addEntry(int level, const std::vector<std::string>& fields);

    std::string cataloguePath_;
    std::string userTraceName_;
    std::vector<std::unique_ptr<Make>> makes_;
    Make* make_ = nullptr;
    Model* model_ = nullptr;
    Trace* trace_ = nullptr;
};
