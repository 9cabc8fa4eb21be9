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
  };
  for (const auto& c : cases) {
    SetCommandLine(c.args);
    EXPECT_EQ(IsParamPresent(u"safe"), c.safe) << (c.args.size() > 1 ? std::string(c.args[1].begin(), c.args[1].end()) : "");
    EXPECT_EQ(IsParamPresent(u"ignr_errs"), c.ignore);
  }
  SetCommandLine(std::vector<TzString>{});
}
