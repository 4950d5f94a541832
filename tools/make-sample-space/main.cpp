// make-sample-space: writes a complete sample project space of the estimating application, for
// the demo, the tests and the benchmarks.
#include "sample_space.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

using tovantra::samplespace::SpaceOptions;
using tovantra::samplespace::SpaceSize;

struct Arguments {
  QString outDir;
  SpaceOptions options;
};

void print(FILE* to, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), to);
}

// Nothing when the arguments are not understood; the caller prints the usage.
std::optional<Arguments> parse(QStringList args) {
  Arguments out;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    if (arg == QLatin1String("--size") && !args.isEmpty()) {
      const QString size = args.takeFirst();
      if (size != QLatin1String("small") && size != QLatin1String("large")) return std::nullopt;
      out.options.size = size == QLatin1String("large") ? SpaceSize::Large : SpaceSize::Small;
    } else if (arg == QLatin1String("--seed") && !args.isEmpty()) {
      bool ok = false;
      out.options.seed = args.takeFirst().toULongLong(&ok);
      if (!ok) return std::nullopt;
    } else if (!arg.startsWith(QLatin1Char('-')) && out.outDir.isEmpty()) {
      out.outDir = arg;
    } else {
      return std::nullopt;
    }
  }
  if (out.outDir.isEmpty()) return std::nullopt;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<Arguments> args = parse(app.arguments().mid(1));
  if (!args) {
    print(stderr,
          QStringLiteral("usage: make-sample-space OUTDIR --size small|large [--seed N]\n"));
    return 2;
  }
  try {
    const auto summary = tovantra::samplespace::writeSampleSpace(args->outDir, args->options);
    for (const auto& t : summary.tables)
      print(stdout, QStringLiteral("  %1  %2 records\n").arg(t.path, -40).arg(t.records));
    print(stdout,
          QStringLiteral("  %1\n").arg(QDir(summary.root).relativeFilePath(summary.registryFile)));
    print(stdout, QStringLiteral("Sample project space (%1, seed %2) written to %3\n")
                      .arg(args->options.size == SpaceSize::Large ? QStringLiteral("large")
                                                                  : QStringLiteral("small"))
                      .arg(args->options.seed)
                      .arg(QDir::toNativeSeparators(summary.root)));
    return 0;
  } catch (const tovantra::samplespace::SpaceError& e) {
    print(stderr, QStringLiteral("make-sample-space: %1\n").arg(e.message()));
    return 1;
  }
}
