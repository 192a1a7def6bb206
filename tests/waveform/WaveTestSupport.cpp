/*
 * Gives the waveform tests unique temporary directories, whole-file byte reads and writes, and a
 * windowless engine made through the desktop engine host. A global test environment creates a
 * config directory before any test, points XDG_CONFIG_HOME at it and deletes it afterwards;
 * TempDir does the same for each test's own directory.
 */
#include "WaveTestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "common/desktop/EngineHost.h"

namespace wavetest {

namespace {

// mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer; on
// failure the result is an empty path.
fs::path makeTemp(const char* stem) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

class ConfigHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir = makeTemp("numora-wave-cfg");
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Registered during static initialisation so its SetUp runs before every test; gtest owns the
// object, and this pointer only reads its directory.
ConfigHome* const configEnvironment = static_cast<ConfigHome*>(::testing::AddGlobalTestEnvironment(new ConfigHome));

}  // namespace

fs::path configHome() { return configEnvironment->dir; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

TestEngine::TestEngine()
    : host_(std::make_unique<numora::EngineHost>(nullptr, numora::EngineHost::Boxes{"Select a file", 80, 100, 40})) {
    host_->makeEngine();
}

TestEngine::~TestEngine() = default;

QalixProgram* TestEngine::handle() const { return host_->engine(); }

// The unary plus turns the captureless lambda into a function pointer so both branches share a
// type; that starter hands back a null engine with result 1.
void TestEngine::failStarts(bool fail) {
    numora::EngineHost::setStarter(fail ? +[](QalixProgram** out) {
        *out = nullptr;
        return 1;
    }
                                        : nullptr);
}

std::string fixture(const std::string& name) { return readFile(fs::path("fixtures") / name); }

void TempDir::SetUp() {
    dir_ = makeTemp("numora-wave");
    ASSERT_FALSE(dir_.empty());
}

void TempDir::TearDown() { fs::remove_all(dir_); }

}  // namespace wavetest
