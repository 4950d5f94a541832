#include "components/sql_order.h"

#include <gtest/gtest.h>

namespace tovantra::components {
namespace {

const char* const kCatalogue = "Select * from Projname where not(Projname.reservedlibrary =1)";

TEST(OrderBy, ClicksOnTheProjectListGiveTheWorkedTexts) {
  QStringList sql{kCatalogue};
  const std::pair<const char*, bool> clicks[] = {
      {"LongName", true}, {"LongName", false}, {"ShortName", true}};
  const char* const expected[] = {
      "Select * from Projname where not(Projname.reservedlibrary =1) ORDER BY LONGNAME ASC",
      "Select * from Projname where not(Projname.reservedlibrary =1) ORDER BY LONGNAME DESC ",
      "Select * from Projname where not(Projname.reservedlibrary =1) ORDER BY SHORTNAME ASC, "
      "LONGNAME DESC ",
  };
  for (int i = 0; i < 3; ++i) {
    sql = QStringList{OrderedSql(sql, clicks[i].first, clicks[i].second)};
    EXPECT_EQ(sql[0], expected[i]);
  }
}

TEST(OrderBy, RewritesOfOtherTexts) {
  struct Case {
    QStringList sql;
    const char* field;
    bool ascending;
    const char* expected;
  };
  const Case cases[] = {
      // An existing key on another column stays behind the clicked one.
      {{"select * from T", "order by Name"},
       "City",
       true,
       "select * from T order by CITY ASC, Name "},
      // The clicked column in any case, with or without a direction word, is replaced.
      {{"SELECT a FROM T ORDER BY name desc, City"},
       "Name",
       true,
       "SELECT a FROM T ORDER BY NAME ASC, City "},
      {{"SELECT a FROM T ORDER BY City, nAmE"},
       "name",
       false,
       "SELECT a FROM T ORDER BY NAME DESC, City "},
      {{"SELECT a FROM T ORDER BY City ascending, Name descending, Zip"},
       "name",
       true,
       "SELECT a FROM T ORDER BY NAME ASC, City ascending , Zip "},
      {{"SELECT a FROM T ORDER BY Name;"}, "Name", false, "SELECT a FROM T ORDER BY NAME DESC "},
      // Quoted text is not protected: blank runs shrink and commas get blanks.
      {{"select * from T where A = 'x  y,z'"},
       "A",
       true,
       "select * from T where A = 'x y , z' ORDER BY A ASC"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrderedSql(c.sql, c.field, c.ascending), c.expected) << c.sql.join('|').toStdString();
}

TEST(OrderBy, TokensAndTheOrderByPair) {
  EXPECT_EQ(TokenizeSql({"a,b  c", "", " d"}), QStringList({"a ", ", ", "b ", "c ", "d "}));
  EXPECT_EQ(FindOrderBy(TokenizeSql({"x Order", "bY y"})), 1);
  EXPECT_EQ(FindOrderBy(TokenizeSql({"x order y by"})), -1);
}

}  // namespace
}  // namespace tovantra::components
