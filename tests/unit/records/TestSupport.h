/*
 * Turns a path relative to the test data directory into a full path, the file's bytes or parsed
 * JSON.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace records_test {

inline std::string dataPath(const std::string& relative) { return std::string(VELLORA_TEST_DATA_DIR) + "/" + relative; }

// A file that cannot be opened gives empty text, not an error; fixture() then throws while parsing
// it.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline nlohmann::json fixture(const std::string& relative) { return nlohmann::json::parse(readFile(dataPath(relative))); }

}  // namespace records_test
