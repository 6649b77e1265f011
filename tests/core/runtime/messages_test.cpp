// The program's message files, the system texts of return codes, memory
// blocks and the stops.
#include "core/runtime/messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/runtime/input.h"
#include "core/runtime/keys.h"
#include "platform/lan/lan.h"
#include "platform/msg/msg.h"
#include "platform/vio/vio.h"
#include "ui/boxes.h"
#include "ui/screen.h"

namespace {

// Checks the texts behind message numbers and return codes, the memory block helpers, and the
// stops that end the program. The screen is opened in memory, so a test can read a box back
// character by character, from a second thread while the call under test is still showing it.
// Stops run in a child process, where an Enter pushed into the key ring answers the box and the
// exit code tells the result.
class MessagesTest : public ::testing::Test {
 protected:
  // The boxes read from the same global key ring as the tests write to, so a key left by an
  // earlier test could answer a box too soon.
  void SetUp() override {
    VioOpenMemory(25);
    SetupPalette(false);
    FlushKeys();
    FlushMouse();
  }
};

// Some numbers exist with an empty text, such as 2109 and 2084, and still return NO_ERROR. That
// differs from a number the file does not have, which is an error and brings up a box. The "||"
// marks come back unchanged as part of the text.
TEST_F(MessagesTest, OwnMessagesHaveTheirTexts) {
  struct Case {
    int file;
    int number;
    const char* text;
  } cases[] = {
      {MSG_FILE_PROGRAM, 2101, " Logon successful"},
      {MSG_FILE_PROGRAM, 2104, " No entries selected"},
      {MSG_FILE_PROGRAM, 2106, " Cannot perform tree copy !||target directory belongs to the source directory"},
      {MSG_FILE_PROGRAM, 2122, " ||Quick Format || Current drive must be A: or B:"},
      {MSG_FILE_PROGRAM, 2126, " Multiple drive assignments only valid for file aliases"},
      {MSG_FILE_PROGRAM, 2109, ""},
      {MSG_FILE_PROGRAM, 2084, ""},
      {MSG_FILE_UPM, 1, " Another logon is in process"},
      {MSG_FILE_UPM, 19, "An unexpected system error occured||Using Requester 4.0 it could also mean:||"
                         "the domain logon has active sessions"},
      {MSG_FILE_UPM, 41, "Non validated Lan Server logons are not allowed with server service started"},
      {MSG_FILE_UPM, 9, ""},
      {MSG_FILE_NETBIOS, 1001, "illegal buffer length"},
      {MSG_FILE_NETBIOS, 1021, "Name not found or cannot specify \"*\" or null"},
      {MSG_FILE_NETBIOS, 1247, "Error on implicit DIR.INITIALIZE"},
      {MSG_FILE_NETBIOS, 1254, ""},
      {MSG_FILE_NETBIOS, 1004, ""},
  };
  for (const Case& c : cases) {
    // Makes the cases with an empty text prove that the buffer was really overwritten.
    std::string text = "stale";
    EXPECT_EQ(GetOwnMessage(c.number, text, 4096, c.file), NO_ERROR) << c.number;
    EXPECT_EQ(text, c.text) << c.number;
  }
}

TEST_F(MessagesTest, RetrievalCutsToBufferAndReportsIt) {
  std::string text;
  // Comes first because this test calls DosGetMessage directly and not through GetOwnMessage.
  BindProgramMessages();
  // A text that is too long is still delivered as far as it fits. The limit counts characters
  // only: 5 gives the five characters of " No e".
  EXPECT_EQ(DosGetMessage({}, text, 5, 2104, "QEVMSG.MSG"), ERROR_MR_MSG_TOO_LONG);
  EXPECT_EQ(text, " No e");
  EXPECT_EQ(DosGetMessage({}, text, 100, 1, "NOSUCH.MSG"), ERROR_MR_UN_ACC_MSGF);
  // Nothing of the previous " No e" may survive when the file is unknown.
  EXPECT_EQ(text, "");
  // Inserts replace %1; the system files are found by name on any path.
  EXPECT_EQ(DosGetMessage({}, text, 3000, 2, "C:\\OS2\\SYSTEM\\oso001.msg"), NO_ERROR);
  // Neither the directory nor the case of the file name matters. The retrieved message ends in a
  // line end that SystemMessageText leaves off.
  EXPECT_EQ(text, std::string(SystemMessageText(2)) + "\r\n");
}

TEST_F(MessagesTest, MissingOwnMessageShowsBoxThenLeavesBufferEmpty) {
  std::string text = "stale";
  bool shown = false;
  // The box is on the screen only while GetOwnMessage runs, so a second thread has to look for it.
  // It tries 200 times, 10 ms apart, and then gives up so that the join below can't hang.
  std::thread watch([&] {
    for (int i = 0; i < 200 && !shown; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (int r = 0; r < ScreenRows && !shown; ++r) {
        std::string line;
        for (int c = 0; c < ScreenCols; ++c) line += static_cast<char>(ReadChar(r, c));
        shown = line.find("DosGetMessage(QEVMSG.MSG)") != std::string::npos;
      }
    }
  });
  EXPECT_EQ(GetOwnMessage(2000, text, 4096, MSG_FILE_PROGRAM), ERROR_MR_MID_NOT_FOUND);
  watch.join();
  // Read only after the join: shown is a plain bool written by the other thread, and the join is
  // what makes its value visible here.
  EXPECT_TRUE(shown);
  EXPECT_EQ(text, "");
}

// The sources are asked in turn: 2 has a system text, 2221 is found among the net messages, and
// 99999 is in neither and falls back to its number.
TEST_F(MessagesTest, ErrorTextFromSystemThenNetThenNumber) {
  EXPECT_EQ(ErrorText(2), SystemMessageText(2));
  EXPECT_EQ(ErrorText(2221), NetMessageText(2221));
  EXPECT_EQ(ErrorText(99999), "Error: 99999");
  // Return codes are unsigned. Printed as a signed 32-bit number, this one would come out as
  // -294967296.
  EXPECT_EQ(ErrorText(4000000000u), "Error: 4000000000");
}

TEST_F(MessagesTest, EveryPlatformCodeHasASystemText) {
  const APIRET codes[] = {
      ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_TOO_MANY_OPEN_FILES,
      ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_DRIVE,
      ERROR_CURRENT_DIRECTORY, ERROR_NOT_SAME_DEVICE, ERROR_NO_MORE_FILES, ERROR_WRITE_PROTECT,
      ERROR_NOT_READY, ERROR_SEEK, ERROR_WRITE_FAULT, ERROR_READ_FAULT, ERROR_GEN_FAILURE,
      ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_HANDLE_EOF, ERROR_HANDLE_DISK_FULL,
      ERROR_NOT_SUPPORTED, ERROR_NETWORK_ACCESS_DENIED, ERROR_FILE_EXISTS, ERROR_CANNOT_MAKE,
      ERROR_INVALID_PARAMETER, ERROR_INTERRUPT, ERROR_DEVICE_IN_USE, ERROR_DRIVE_LOCKED,
      ERROR_BROKEN_PIPE, ERROR_OPEN_FAILED, ERROR_BUFFER_OVERFLOW, ERROR_DISK_FULL,
      ERROR_NO_MORE_SEARCH_HANDLES, ERROR_INVALID_NAME, ERROR_INVALID_LEVEL, ERROR_NO_VOLUME_LABEL,
      ERROR_NEGATIVE_SEEK, ERROR_LABEL_TOO_LONG, ERROR_ENVVAR_NOT_FOUND, ERROR_DIR_NOT_EMPTY,
      ERROR_PATH_BUSY, ERROR_FILENAME_EXCED_RANGE, ERROR_META_EXPANSION_TOO_LONG, ERROR_MORE_DATA,
      ERROR_INVALID_EA_NAME, ERROR_EA_LIST_INCONSISTENT, ERROR_EAS_DIDNT_FIT, ERROR_EA_FILE_CORRUPT,
      ERROR_EAS_NOT_SUPPORTED, ERROR_MOUSE_NO_DEVICE, ERROR_INVALID_FREQUENCY, ERROR_BAD_NETPATH,
      ERROR_BAD_NET_NAME, ERROR_VIO_INVALID_MODE, ERROR_VIO_ROW, ERROR_VIO_COL, ERROR_VIO_INVALID_PARMS,
      ERROR_VIO_INVALID_LENGTH, ERROR_MR_MSG_TOO_LONG, ERROR_MR_MID_NOT_FOUND, ERROR_MR_UN_ACC_MSGF,
      ERROR_MR_INV_MSGF_FORMAT, ERROR_MR_INV_IVCOUNT, ERROR_MR_UN_PERFORM, ERROR_NETWORK_BUSY,
      ERROR_ALREADY_ASSIGNED, ERROR_INVALID_PASSWORD,
      NERR_ServerNotStarted, NERR_DuplicateShare, NERR_BufTooSmall, NERR_InternalError, NERR_NotLoggedOn,
      NERR_BadUsername, NERR_BadPassword, NERR_GroupNotFound, NERR_UserNotFound, NERR_ACFNotFound,
      NERR_GroupExists, NERR_UserExists, NERR_ACFNotLoaded, NERR_ACFFileIOFail, NERR_ActiveConns,
      NERR_SpeGroupOp, NERR_UserInGroup, NERR_UserNotInGroup, NERR_AccountDisabled, NERR_AccountExpired,
      NERR_InvalidWorkstation, NERR_InvalidLogonHours, NERR_PasswordExpired, NERR_PasswordCantChange,
      NERR_PasswordTooShort, NERR_BadDatabase, NERR_UseNotFound, NERR_NetNameNotFound,
      NERR_ClientNameNotFound, NERR_FileIdNotFound, NERR_ExecFailure, NERR_TmpFile, NERR_TooMuchData,
      NERR_DCNotFound,
  };
  // rfind with position 0 looks at the start of the text only, so this checks that the numeric
  // fallback was not used. The list is kept by hand, so a new code is covered only once it is
  // added above.
  for (APIRET rc : codes) EXPECT_NE(ErrorText(rc).rfind("Error: ", 0), 0u) << rc;
  // The logon codes: UPM_BASE + the number of every logon message with a text.
  for (int n = 1; n <= 41; ++n) {
    std::string upm;
    ASSERT_EQ(GetOwnMessage(n, upm, 4096, MSG_FILE_UPM), NO_ERROR);
    // Numbers without a logon message, such as 9, need no system text and are passed over.
    if (!upm.empty()) {
      EXPECT_NE(ErrorText(UPM_BASE + static_cast<APIRET>(n)).rfind("Error: ", 0), 0u) << n;
    }
  }
}

// GetMem raises small requests to 512 bytes, even a request for 0, and leaves larger ones as they
// are: 10 becomes 512, 4000 stays 4000. GetMemExact gives just what was asked.
TEST_F(MessagesTest, GetMemGivesAtLeast512Bytes) {
  struct Case {
    size_t asked, got, gotExact;
  } cases[] = {{0, 512, 0}, {10, 512, 10}, {512, 512, 512}, {4000, 4000, 4000}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetMem(c.asked).size(), c.got);
    EXPECT_EQ(GetMemExact(c.asked).size(), c.gotExact);
  }
  std::vector<uint8_t> block = GetMem(10);
  // Runs over all 512 bytes, so the part beyond the 10 asked for must be zero as well.
  for (uint8_t b : block) EXPECT_EQ(b, 0);
}

TEST_F(MessagesTest, SysAllocGivesZeroedBlockAndSysFreeReleasesIt) {
  SysMemory m = SysAlloc(4096);
  // An assert and not an expect, because the lines below read through the pointer.
  ASSERT_TRUE(m.data);
  EXPECT_EQ(m.size, 4096u);
  EXPECT_EQ(m.data[0], 0);
  EXPECT_EQ(m.data[4095], 0);
  SysFree(m);
  // SysFree also resets the caller's record. A second SysFree on it would then meet an empty
  // block, which ends the program as an internal error.
  EXPECT_FALSE(m.data);
  EXPECT_EQ(m.size, 0u);
}

using MessagesDeathTest = MessagesTest;

// Each block runs in a child process, so neither the exit nor the pushed key reaches this one.
// Enter goes into the ring before the stop, since the box waits for it and nobody else would
// answer. The empty pattern accepts whatever is written to stderr. The suite name ends in
// DeathTest, which makes GoogleTest run it ahead of ordinary suites.
TEST_F(MessagesDeathTest, StopsEndWithNonZeroCodeAfterOk) {
  EXPECT_EXIT(
      {
        PushKey(KEY_ENTER, 28);
        OutOfMemory("GetMem()");
      },
      ::testing::ExitedWithCode(EXIT_OUT_OF_MEMORY), "");
  EXPECT_EXIT(
      {
        PushKey(KEY_ENTER, 28);
        InternalError("StoreFileName()");
      },
      ::testing::ExitedWithCode(EXIT_INTERNAL_ERROR), "");
  // Freeing a block that was never allocated counts as a program error and is not quietly ignored.
  EXPECT_EXIT(
      {
        PushKey(KEY_ENTER, 28);
        SysMemory empty;
        SysFree(empty);
      },
      ::testing::ExitedWithCode(EXIT_INTERNAL_ERROR), "");
  // -1 converted to size_t is the largest size there is, so the request must fail and GetMem has
  // to stop the program instead of returning.
  EXPECT_EXIT(
      {
        PushKey(KEY_ENTER, 28);
        GetMem(static_cast<size_t>(-1));  // more than any block can hold
      },
      ::testing::ExitedWithCode(EXIT_OUT_OF_MEMORY), "");
}

TEST_F(MessagesDeathTest, StopBoxNamesProductBeforeStopped) {
  // The box is drawn before the program ends; watch it from a thread in a
  // child process and let the child report what it saw by its exit code.
  EXPECT_EXIT(
      {
        std::thread look([] {
          for (int i = 0; i < 300; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (int r = 0; r < ScreenRows; ++r) {
              std::string line;
              for (int c = 0; c < ScreenCols; ++c) line += static_cast<char>(ReadChar(r, c));
              // The title and the reason stand on different rows, so finding the title starts a
              // second pass over the screen. If the reason is not there yet, the search simply
              // goes on.
              if (line.find("KELDAR/2  5.0  Stopped") != std::string::npos) {
                for (int r2 = 0; r2 < ScreenRows; ++r2) {
                  std::string l2;
                  for (int c = 0; c < ScreenCols; ++c) l2 += static_cast<char>(ReadChar(r2, c));
                  if (l2.find("*** OUT OF MEMORY ***") != std::string::npos) {
                    // Enter is pushed only after both texts were seen, so the expected exit code
                    // shows that the box was complete.
                    PushKey(KEY_ENTER, 28);
                    return;
                  }
                }
              }
            }
          }
          // Reached after 300 tries, about three seconds, without both texts. The main thread is
          // still waiting at the box then, so _Exit ends the child at once, without destructors or
          // exit handlers, and 42 reports the failure.
          std::_Exit(42);
        });
        look.detach();
        OutOfMemory("WinAlloc()");
      },
      ::testing::ExitedWithCode(EXIT_OUT_OF_MEMORY), "");
}

}  // namespace
