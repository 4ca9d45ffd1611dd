#pragma once

namespace custaddr {

// The operations on the client files that take long enough for the operator
// to be told to wait.
enum class LongOperation {
  kCompaction,  // of the ageing file, as it is opened
  kRebuild,     // of the ageing file, as it is opened
  kSort,        // of the name index
  kRewrite,     // of the key file, on the way out
};

// Where a long operation says what it is doing: the screen in the module,
// nothing in a tool. The record layers call it and draw nothing themselves.
class LongOperationNotices {
 public:
  virtual ~LongOperationNotices() = default;
  virtual void Begin(LongOperation operation) = 0;
  // One step done (a record written or read).
  virtual void Progress(LongOperation operation) = 0;
  virtual void End(LongOperation operation) = 0;
};

class SilentNotices : public LongOperationNotices {
 public:
  void Begin(LongOperation) override {}
  void Progress(LongOperation) override {}
  void End(LongOperation) override {}
};

}  // namespace custaddr
