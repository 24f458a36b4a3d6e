// Date and time utilities: reading the clock and converting dates and times
// between calendar fields, Julian day numbers, packed DOS date-times, Unix
// seconds and text.
//
// Every routine that needs "now" reads it through one replaceable clock
// function, so tests can run against a fixed time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wTypes.h"

// A calendar date and time: four-digit year, month 1..12, day 1..31,
// hour 0..23, minute 0..59, second 0..59.
struct DateTimeRec {
  std::uint16_t Year;
  std::uint16_t Month;
  std::uint16_t Day;
  std::uint16_t Hour;
  std::uint16_t Min;
  std::uint16_t Sec;
};

// One reading of the local clock.
struct TClockReading {
  std::uint16_t Year, Month, Day, Hour, Min, Sec, Hundredths;
};
using TClockFunc = TClockReading (*)();

// Replaces the clock; nullptr restores the system's local clock.
void SetDateTimeClock(TClockFunc Clock);

// Used by the pipe commands.
void GetDateTimeNow(DateTimeRec& DT);
std::string FormatDateMask(DateTimeRec DT, std::string_view Mask);

// Julian day numbers.
void DateToJulian(std::uint16_t Y, std::uint16_t M, std::uint16_t D, std::int32_t& JD);
void JulianToDate(std::int32_t JD, std::uint16_t& Y, std::uint16_t& M, std::uint16_t& D);
std::int32_t CurDateJulian();

// Packed DOS date-times and the current time.
std::int32_t DosNow();
void DosToDateTime(DateTimeRec& DT, std::int32_t Packed);
std::int32_t SecsSinceMidnight();
std::int32_t MinsSinceMidnight();

// Dates as text.
std::string DateDosToStr(std::int32_t Packed, Byte Format);
std::string JulianToStr(std::int32_t JD, Byte Format);
std::int32_t DateStrToJulian(std::string_view S);
std::int32_t DateStrToDos(std::string_view S);
bool ValidDateStr(std::string_view S);
std::int32_t DaysAgo(std::int32_t V, Byte Mode);
Byte DayOfWeek(std::int32_t Packed);

// Times as text.
std::string DosTimeToStr(std::int32_t Packed, bool TwelveHour);
std::string DosTimeStr(std::int32_t Packed, Byte Mode);

// Hundredths-of-a-second time stamps within the current hour.
std::int32_t TimerSet(std::int32_t Delta);
bool TimerUp(std::int32_t Target);

// Durations in seconds as text.
std::string SecsToHM(std::int32_t Secs);
std::string SecsToHHMM(std::int32_t Secs);
std::string SecsToHMS(std::int32_t Secs);
std::string SecsToMS(std::int32_t Secs);
std::string SecsToDHMS(std::int32_t Secs);

// Unix seconds.
void UnixToDateTime(std::int32_t N, DateTimeRec& DT);
std::int32_t DateTimeToUnix(DateTimeRec DT);
std::int32_t DateTimeToUnixJ(DateTimeRec DT);
std::int32_t DosToUnix(std::int32_t Packed);
std::string UnixToStr(std::int32_t N);
std::string UnixToDateStr(std::int32_t N);

// Number fill and conversion.
std::string ZeroPad2(std::int32_t N);
std::string ZeroPadN(std::int32_t N, Byte W);
std::int32_t StrToLong(std::string_view S);
