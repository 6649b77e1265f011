// Owning wrappers of the platform's handles: a file handle (DosOpen), a
// find handle (DosFindFirst) and a directory handle (DosOpenDir,
// DosOpenDirAt).  Each closes its handle when it goes out of scope, so no
// path through a function can leave one open; the handle itself is still
// the platform's, passed to the platform's calls with get().
//
//   FileHandle hs;
//   if (APIRET rc = DosOpen(path, hs.out(), &action, ...)) return rc;
//   DosRead(hs.get(), ...);
//   return hs.Close();   // where the close's own code matters
#pragma once

#include <utility>

#include "platform/dos/dos.h"

namespace dosimpl {

// H: the handle type; EMPTY: the value that holds nothing; CLOSE: the call
// that gives it back.
template <typename H, H EMPTY, APIRET (*CLOSE)(H)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(H h) : h_(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& o) noexcept : h_(o.release()) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      Close();
      h_ = o.release();
    }
    return *this;
  }
  ~OwnedHandle() { Close(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != EMPTY; }
  // For the platform call that opens: whatever was held is closed first.
  H* out() {
    Close();
    return &h_;
  }
  // Gives the handle back now; the close's own result (0 when nothing was
  // held).
  APIRET Close() {
    if (h_ == EMPTY) return NO_ERROR;
    return CLOSE(std::exchange(h_, EMPTY));
  }
  // The caller owns the handle from here.
  H release() { return std::exchange(h_, EMPTY); }

 private:
  H h_ = EMPTY;
};

}  // namespace dosimpl

using FileHandle = dosimpl::OwnedHandle<HFILE, HFILE{0}, DosClose>;
using DirHandle = dosimpl::OwnedHandle<HDIRH, HDIRH{0}, DosCloseDir>;

// A find handle starts as HDIR_CREATE, which DosFindFirst takes as "make a
// new one"; it is closed only once DosFindFirst has handed one out.
class FindHandle {
 public:
  FindHandle() = default;
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  ~FindHandle() { Close(); }
  HDIR get() const { return h_; }
  // For DosFindFirst; a handle held before is closed first.
  HDIR* out() {
    Close();
    return &h_;
  }
  APIRET Close() {
    if (h_ == HDIR_CREATE || h_ == 0) return NO_ERROR;
    return DosFindClose(std::exchange(h_, HDIR_CREATE));
  }

 private:
  HDIR h_ = HDIR_CREATE;
};
