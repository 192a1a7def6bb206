#pragma once
// Shared pieces of the waveform tests: a temporary directory per test, whole-file reads
// and writes, the fixture folder, and the engine the tests run on, made as the program
// makes its own: by the desktop engine host, the one place engines are made. Every test
// program here runs with XDG_CONFIG_HOME pointed at a temporary directory
// (WaveTestSupport.cpp), so no test touches the real home directory's settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "numeng1.h"

namespace numora {
class EngineHost;
}  // namespace numora

namespace wavetest {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p);
void writeFile(const fs::path& p, const std::string& data);
// The fixture file's bytes (fixtures/ beside the tests).
std::string fixture(const std::string& name);
// The configuration directory the tests run with.
fs::path configHome();

// An engine made and closed by an engine host without a window. Declared before the
// sessions and models that use it, so they let it go first.
class TestEngine {
public:
    TestEngine();
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;
    QalixProgram* handle() const;
    // The engines made from now on fail to start (true) or start again (false).
    static void failStarts(bool fail);

private:
    std::unique_ptr<numora::EngineHost> host_;
};

class TempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    fs::path dir_;
};

}  // namespace wavetest
