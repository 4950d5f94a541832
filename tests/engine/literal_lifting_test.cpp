// Numbers lifted out of query texts so that texts differing only in them share a translation.
#include "engine/sql/literal_lifting.h"

#include <gtest/gtest.h>

using namespace tovantra::engine;

TEST(LiteralLifting, OnlyWholeIntegersAfterEqualsOutsideQuotes) {
  struct Case {
    const char* text;
    const char* lifted;
    std::vector<qint64> values;
  };
  const Case cases[] = {
      {"WHERE (C.GrpType=\"L\")AND(T.LineID=123)",
       "WHERE (C.GrpType=\"L\")AND(T.LineID=:TvLit1)",
       {123}},
      {"WHERE Client.LinkClient=-1", "WHERE Client.LinkClient=:TvLit1", {-1}},
      {"WHERE a = 1 AND b= 22", "WHERE a = :TvLit1 AND b= :TvLit2", {1, 22}},
      {"WHERE a = 1.5", "WHERE a = 1.5", {}},
      {"WHERE a = 1e3", "WHERE a = 1e3", {}},
      {"WHERE a = '=5' AND b = \"x=7\"", "WHERE a = '=5' AND b = \"x=7\"", {}},
      {"WHERE a >= 3 AND b <> 4", "WHERE a >= :TvLit1 AND b <> 4", {3}},
      {"WHERE a = 12345678901234567", "WHERE a = 12345678901234567", {}},
      {"ON L.Link_loc=T.Link_loc", "ON L.Link_loc=T.Link_loc", {}},
  };
  for (const Case& c : cases) {
    const LiftedText out = liftIntegerLiterals(QString::fromUtf8(c.text));
    EXPECT_EQ(out.text.toStdString(), c.lifted) << c.text;
    EXPECT_EQ(out.values, c.values) << c.text;
  }
}
