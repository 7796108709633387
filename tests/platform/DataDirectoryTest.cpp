/*
 * Exercises the choice of the data folder from a flag and environment variables, read through a
 * lookup function so that the real environment plays no part. A flag or SPROUT_DATA_DIR names the
 * folder itself, while XDG_DATA_HOME and HOME get a subfolder appended.
 */
#include "platform/DataDirectory.h"

#include <gtest/gtest.h>

#include <map>

using platform::DataDirectory;

TEST(DataDirectory, FollowsFlagThenEnvironmentThenXdgThenHome) {
    struct Case {
        std::optional<std::string> flag;
        std::map<std::string, std::string> env;
        std::optional<std::string> expected;
    };
    // An empty value counts as unset, and a relative XDG_DATA_HOME is passed over. Trailing
    // slashes are dropped, so the root "/" gives "/sprout".
    const Case cases[] = {
        {"/flag/", {{"SPROUT_DATA_DIR", "/env"}, {"HOME", "/h"}}, "/flag"},
        {"", {{"SPROUT_DATA_DIR", "/env"}, {"HOME", "/h"}}, "/env"},
        {std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/sprout"},
        {std::nullopt, {{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/sprout"},
        {std::nullopt, {{"SPROUT_DATA_DIR", ""}, {"HOME", "/h/"}}, "/h/.local/share/sprout"},
        {std::nullopt, {{"XDG_DATA_HOME", "/"}}, "/sprout"},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(DataDirectory::Resolve(c.flag, env), c.expected) << c.flag.value_or("(none)");
    }
}
