// The command-name table: the 45 EHLLAPI functions by number and text name.
//
// It is also the set of valid function numbers of the executor and the content of the code
// list of the help screens.
//
//   char fnum[] = "sendkey ";
//   lookUpCommandName(fnum);   // 3, and fnum now reads "SENDKEY "
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace interpreter {

struct CommandName {
  std::uint16_t number;
  std::string_view name;
};

inline constexpr std::uint16_t kHighestFunctionNumber = 106;

// In ascending function number.
inline constexpr std::array<CommandName, 45> kCommandNames = {{
    {1, "CONNECT_PS"},
    {2, "DISCONNECT_PS"},
    {3, "SENDKEY"},
    {4, "WAIT"},
    {5, "COPY_PS"},
    {6, "SEARCH_PS"},
    {7, "QUERY_CURSOR_LOC"},
    {8, "COPY_PS_TO_STR"},
    {9, "SET_SESSION_PARMS"},
    {10, "QUERY_SESSIONS"},
    {11, "RESERVE"},
    {12, "RELEASE"},
    {13, "COPY_OIA"},
    {14, "QUERY_FIELD_ATTR"},
    {15, "COPY_STR_TO_PS"},
    {17, "STORAGE_MGR"},
    {18, "PAUSE"},
    {20, "QUERY_SYSTEM"},
    {21, "RESET_SYSTEM"},
    {22, "QUERY_SESSION_STATUS"},
    {23, "START_HOST_NOTIFY"},
    {24, "QUERY_HOST_UPDATE"},
    {25, "STOP_HOST_NOTIFY"},
    {30, "SEARCH_FIELD"},
    {31, "FIND_FIELD_POS"},
    {32, "FIND_FIELD_LEN"},
    {33, "COPY_STR_TO_FIELD"},
    {34, "COPY_FIELD_TO_STR"},
    {40, "SET_CURSOR"},
    {41, "START_CLOSE_INTERCEPT"},
    {42, "QUERY_CLOSE_INTERCEPT"},
    {43, "STOP_CLOSE_INTERCEPT"},
    {50, "START_KEY_INTERCEPT"},
    {51, "GET_KEY"},
    {52, "POST_INTERCEPT_STATUS"},
    {53, "STOP_KEY_INTERCEPT"},
    {90, "SEND_FILE"},
    {91, "RECEIVE_FILE"},
    {99, "CONVERT_POS_ROW_COL"},
    {101, "CONNECT_PM_SRVCS"},
    {102, "DISCONNECT_PM_SRVCS"},
    {103, "QUERY_WINDOW_COORDS"},
    {104, "PM_WINDOW_STATUS"},
    {105, "CHANGE_SWITCH_NAME"},
    {106, "CHANGE_WINDOW_NAME"},
}};

// Upper-cases fnum in place (a to z only) and returns the number of the longest table name
// that fnum begins with, or -1.
std::int16_t lookUpCommandName(char* fnum);

bool isValidFunctionNumber(unsigned long number);

}  // namespace interpreter
