// The command line: usage errors, a folder that cannot be made, and a run that lists its tables.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tool's exit code and both output streams, decoded with the local 8-bit encoding.
struct Outcome {
  int exitCode;
  QString out, err;
};

// Runs the built tool at the path compiled in as MAKE_SAMPLE_SPACE_EXE. A run longer than 60
// seconds is recorded as a failure, but its outcome is still returned and checked.
Outcome run(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(MAKE_SAMPLE_SPACE_EXE), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(CommandLine, MisusedArgumentsPrintTheUsage) {
  // In order: no arguments, an unknown size, a non-numeric seed, --size with no value, and two
  // folders. Each must exit with code 2 and print the usage.
  const QStringList cases[] = {
      {}, {"out", "--size", "huge"}, {"out", "--seed", "x"}, {"out", "--size"}, {"a", "b"}};
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const Outcome r = run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("usage: make-sample-space"))) << r.err.toStdString();
  }
}

TEST(CommandLine, AFolderThatCannotBeMadeIsNamed) {
  QTemporaryDir dir;
  // A plain file placed where a parent folder is needed makes creating the space under it fail.
  // The tool must then exit with code 1 and name the path with native separators.
  const QString blocker = dir.filePath(QStringLiteral("plain-file"));
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const Outcome r =
      run({blocker + QStringLiteral("/space"), QStringLiteral("--size"), QStringLiteral("small")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(blocker + QStringLiteral("/space"))))
      << r.err.toStdString();
}

TEST(CommandLine, ListsWhatItWrote) {
  QTemporaryDir dir;
  const Outcome r = run({dir.filePath(QStringLiteral("space")), QStringLiteral("--size"),
                         QStringLiteral("small"), QStringLiteral("--seed"), QStringLiteral("3")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Listed paths are relative to the space and use forward slashes.
  EXPECT_TRUE(r.out.contains(QLatin1String("Projects/OFFICEBLK/QNTV_PRD.DB")))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QLatin1String("registry.reg")));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("space/System/Projname.DB"))));
}
