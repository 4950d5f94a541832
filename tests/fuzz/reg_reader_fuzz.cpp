// Fuzz target: the bytes of a registry file, 8-bit or UTF-16 (after its byte-order mark), read
// whole and then looked up as the program looks up the estimating application's keys. Any outcome
// but a registry or a RegistryError is a bug (sanitizers report crashes, leaks and UB).
#include <cstdint>

#include "platform/registry.h"

namespace {

using tovantra::platform::RegAccessor;
using tovantra::platform::Registry;
using tovantra::platform::RegistryError;
using tovantra::platform::TRegRoots;

void readAsTheProgramDoes(const Registry& registry) {
  RegAccessor accessor(registry);
  accessor.setRootKey(TRegRoots::LOCAL_MACHINE);
  if (!accessor.openKey("SOFTWARE\\Corvane Software Corp.\\Quantiv\\2.0\\SYSTEM", false)) return;
  for (const char* name : {"DATAPATH", "LASTUSER", ""}) {
    try {
      accessor.readString(name);
    } catch (const RegistryError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    readAsTheProgramDoes(Registry::fromBytes(bytes, QStringLiteral("fuzz.reg")));
  } catch (const RegistryError&) {
  }
  return 0;
}
