#pragma once

#include "console/console.h"
#include "records/long_operation_notices.h"

namespace custaddr {

// The notices of long operations on the module's screen, each drawn at once
// so the operator sees it while the operation runs.
class ScreenNotices : public LongOperationNotices {
 public:
  explicit ScreenNotices(Console& console) : console_(console) {}

  void Begin(LongOperation operation) override;
  void Progress(LongOperation operation) override;
  void End(LongOperation operation) override;

 private:
  Console& console_;
};

}  // namespace custaddr
