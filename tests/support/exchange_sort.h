#pragma once

#include <utility>

#include "records/name_index.h"

namespace custaddr::test {

// The name sort as the exchange sort does it, step by step: the entry at
// i + 1 is carried down while the name before it is greater, then the
// forward walk resumes. The reference the real sort must agree with.
inline void ExchangeSort(NameIndex& index) {
  const auto greater = [&](int i) { return index[i].indexName > index[i + 1].indexName; };
  int i = 1;
  while (i < index.indexSize) {
    const int next = i + 1;
    while (greater(i)) {
      std::swap(index[i], index[i + 1]);
      if (i == 1) break;
      --i;
    }
    i = next;
  }
}

}  // namespace custaddr::test
