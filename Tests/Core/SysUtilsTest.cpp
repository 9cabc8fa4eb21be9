/*
 * Checks command-line switch lookup in Core/zSysUtils.h by installing an argument vector with
 * SetCommandLine and then querying it. The first argument is the program name and is never taken
 * as a switch. A switch may carry one leading '/' or '-'. IsParamPresent matches by prefix, while
 * ParamValue needs the exact name and returns the argument after it. An argument taken as the
 * value of -script or -scene is not a switch itself.
 */
#include <gtest/gtest.h>

#include "Core/zSysUtils.h"

TEST(SysUtils, SwitchesMatchByPrefixWithOptionalSlashOrDash) {
  struct Case {
    std::vector<TzString> args;
    bool safe, ignore;
  } cases[] = {
      {{u"game"}, false, false},
      {{u"game", u"safe"}, true, false},
      {{u"game", u"/SAFE"}, true, false},
      {{u"game", u"-Safe"}, true, false},
      {{u"game", u"-SAFEMODE"}, true, false},
      {{u"game", u"--safe"}, false, false},  // only one leading "-" is removed
      {{u"game", u"saf"}, false, false},
      {{u"game", u"", u"ignr_errs"}, false, true},
      {{u"game", u"/IGNR_ERRS", u"-safe"}, true, true},
      {{u"safe"}, false, false},  // the program's own name is not a switch
      {{u"game", u"-script", u"safe.txt"}, false, false},  // a switch's value is no switch
      {{u"game", u"/SCENE", u"ignr_errs", u"safe"}, true, false},
      {{u"game", u"-script"}, false, false},
  };
  for (const auto& c : cases) {
    // SetCommandLine replaces the whole vector, so each case sees only its own arguments.
    SetCommandLine(c.args);
    EXPECT_EQ(IsParamPresent(u"safe"), c.safe) << (c.args.size() > 1 ? std::string(c.args[1].begin(), c.args[1].end()) : "");
    EXPECT_EQ(IsParamPresent(u"ignr_errs"), c.ignore);
  }
  // The command line is emptied again so that later tests in the same process find no leftover
  // switches.
  SetCommandLine(std::vector<TzString>{});
}

TEST(SysUtils, SwitchValueIsTheArgumentAfterTheExactSwitch) {
  struct Case {
    std::vector<TzString> args;
    std::optional<TzString> script, scene;
  } cases[] = {
      {{u"game", u"-script", u"run.txt"}, u"run.txt", std::nullopt},
      {{u"game", u"/Scene", u"TzsDemo", u"-script", u"-scene"}, u"-scene", u"TzsDemo"},
      {{u"game", u"-scripts", u"x"}, std::nullopt, std::nullopt},  // not the exact name
      {{u"game", u"-scene"}, std::nullopt, std::nullopt},          // no value after it
      {{u"game", u"script", u"x"}, std::nullopt, std::nullopt},    // no switch without "-" or "/"
  };
  for (const auto& c : cases) {
    SetCommandLine(c.args);
    EXPECT_EQ(ParamValue(u"script"), c.script) << c.args.size();
    EXPECT_EQ(ParamValue(u"scene"), c.scene) << c.args.size();
  }
  SetCommandLine(std::vector<TzString>{});
}
