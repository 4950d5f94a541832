// A seed fixes every byte of the space: benchmarks and expected files stay comparable.
#include "prng.h"
#include "sample_space.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovantra::samplespace;

namespace {

// Every file of the space by relative path, with the space's own path taken out of the registry
// file.
QMap<QString, QByteArray> spaceFiles(const QString& root) {
  QMap<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = f.readAll();
    if (path.endsWith(QLatin1String("registry.reg"))) {
      // As a .reg file writes it: Windows's backslashes doubled.
      const QString native = QDir::toNativeSeparators(root);
      bytes.replace(QString(native).replace(QLatin1String("\\"), QLatin1String("\\\\")).toUtf8(),
                    "ROOT");
    }
    files.insert(QDir(root).relativeFilePath(path), bytes);
  }
  return files;
}

QMap<QString, QByteArray> write(const QTemporaryDir& dir, const char* name, std::uint64_t seed) {
  const QString root = dir.filePath(QString::fromLatin1(name));
  writeSampleSpace(root, SpaceOptions{SpaceSize::Small, seed});
  return spaceFiles(root);
}

}  // namespace

// The second write of seed 42 goes over a space of seed 43, so a file that a write failed to
// replace or remove shows up as a difference too.
TEST(Determinism, SameSeedSameBytesOtherSeedOtherContent) {
  QTemporaryDir dir;
  const QMap<QString, QByteArray> first = write(dir, "a", 42), other = write(dir, "b", 43),
                                  again = write(dir, "b", 42);
  ASSERT_EQ(first.keys(), again.keys());
  for (auto it = first.cbegin(); it != first.cend(); ++it)
    EXPECT_TRUE(it.value() == again.value(it.key())) << it.key().toStdString();

  EXPECT_EQ(first.keys(), other.keys()) << "the seed varies content, not which tables exist";
  for (const char* table : {"Projects/OFFICEBLK/QNTV_PRD.DB", "Projects/OFFICEBLK/QNTV_CST.DB",
                            "Projects/OFFICEBLK/qntv_opt.DB"})
    EXPECT_FALSE(first.value(QString::fromLatin1(table)) == other.value(QString::fromLatin1(table)))
        << table;
}

// The published splitmix64 sequence for seed 0: a generator that drifts from it would make the
// same seed give another space on another machine.
TEST(Determinism, GeneratorFollowsTheReferenceSequence) {
  Prng rng(0);
  for (std::uint64_t expected :
       {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full})
    EXPECT_EQ(rng.next(), expected);
}
