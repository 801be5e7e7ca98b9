#include "toolkit/ComApartment.h"

#include <objbase.h>

namespace toolkit {

TComApartment::TComApartment() noexcept : result_(CoInitialize(nullptr)) {}

TComApartment::~TComApartment() {
  // Every successful CoInitialize, S_FALSE (already initialised) included,
  // needs its CoUninitialize; a failed one (such as RPC_E_CHANGED_MODE) must
  // not get one, or it would tear down an apartment that someone else owns.
  if (SUCCEEDED(result_)) CoUninitialize();
}

}  // namespace toolkit
