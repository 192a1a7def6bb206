#pragma once
// Shared pieces of the waveform tests: a temporary directory per test, whole-file reads
// and writes, and the fixture folder. Every test program here runs with XDG_CONFIG_HOME
// pointed at a temporary directory (WaveTestSupport.cpp), so no test touches the real
// home directory's settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wavetest {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p);
void writeFile(const fs::path& p, const std::string& data);
// The fixture file's bytes (fixtures/ beside the tests).
std::string fixture(const std::string& name);
// The configuration directory the tests run with.
fs::path configHome();

class TempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    fs::path dir_;
};

}  // namespace wavetest
