/*
 * Checks the date and time helpers against a fake clock and against known calendar values. The
 * clock tests install FakeClock through SetDateTimeClock and set FakeNow before each reading,
 * while the other tests call the conversions directly. Pack builds the FAT-style packed date and
 * time, so expected values can be written as calendar fields, and Show prints a DateTimeRec
 * unpadded for plain string comparison. Several tests walk every day of a range, round-tripping
 * day numbers through JulianToDate and DateToJulian and checking the text and weekday forms
 * against them.
 */
#include "wDateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "wStrUtil.h"

namespace {

// The reading FakeClock returns; the DateTimeClock tests set it through At, and
// TimerTurnsUpAfterItsDelta also writes it directly between calls.
TClockReading FakeNow{};
TClockReading FakeClock() { return FakeNow; }

// Runs a test against the fake clock and puts the system clock back after it.
class DateTimeClock : public ::testing::Test {
 protected:
  // Each fixture test starts on the fake clock; passing nullptr in TearDown goes back to the
  // system clock, which DateTimeSystemClock also relies on.
  void SetUp() override { SetDateTimeClock(FakeClock); }
  void TearDown() override { SetDateTimeClock(nullptr); }
  // Hundredths default to 0, so most readings fall on whole seconds.
  static void At(std::uint16_t Y, std::uint16_t Mo, std::uint16_t D, std::uint16_t H, std::uint16_t Mi,
                 std::uint16_t S, std::uint16_t Hs = 0) {
    FakeNow = TClockReading{Y, Mo, D, H, Mi, S, Hs};
  }
};

// Year-1980 goes at bit 25, month at 21, day at 16, hour at 11, minute at 5 and seconds/2 in the
// low five bits. For 2027-03-05 14:07:09 that is 47<<25 | 3<<21 | 5<<16 | 14<<11 | 7<<5 | 4, so
// the odd second is lost. The shifts are done in uint32 because from 2044 on the year field
// reaches bit 31.
std::int32_t Pack(int Y, int Mo, int D, int H = 0, int Mi = 0, int S = 0) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Y - 1980) << 25 | static_cast<std::uint32_t>(Mo) << 21 |
                                   static_cast<std::uint32_t>(D) << 16 | static_cast<std::uint32_t>(H) << 11 |
                                   static_cast<std::uint32_t>(Mi) << 5 | static_cast<std::uint32_t>(S / 2));
}

// No zero padding, so 9 seconds prints as 9; every expected string below is written that way.
std::string Show(const DateTimeRec& DT) {
  return std::to_string(DT.Year) + "-" + std::to_string(DT.Month) + "-" + std::to_string(DT.Day) + " " +
         std::to_string(DT.Hour) + ":" + std::to_string(DT.Min) + ":" + std::to_string(DT.Sec);
}

TEST_F(DateTimeClock, NowComesFromTheClockFunction) {
  At(2027, 3, 5, 14, 7, 9, 42);
  DateTimeRec DT{};
  GetDateTimeNow(DT);
  EXPECT_EQ(Show(DT), "2027-3-5 14:7:9");
  EXPECT_EQ(SecsSinceMidnight(), 14 * 3600 + 7 * 60 + 9);
  EXPECT_EQ(MinsSinceMidnight(), 14 * 60 + 7);
  // The packed value drops the 42 hundredths and halves 9 seconds to 4, exactly as Pack does.
  EXPECT_EQ(DosNow(), Pack(2027, 3, 5, 14, 7, 9));
  At(2000, 1, 1, 0, 0, 0);
  // 2451545 is the Julian day number of 2000-01-01, which KnownDayNumbers checks again.
  EXPECT_EQ(CurDateJulian(), 2451545);
}

// The real clock can only be checked for plausible ranges; 60 seconds is allowed for a leap
// second.
TEST(DateTimeSystemClock, ReadsAPlausibleLocalTime) {
  SetDateTimeClock(nullptr);
  DateTimeRec DT{};
  GetDateTimeNow(DT);
  EXPECT_GE(DT.Year, 2020);
  EXPECT_GE(DT.Month, 1);
  EXPECT_LE(DT.Month, 12);
  EXPECT_GE(DT.Day, 1);
  EXPECT_LE(DT.Day, 31);
  EXPECT_LE(DT.Hour, 23);
  EXPECT_LE(DT.Min, 59);
  EXPECT_LE(DT.Sec, 60);
}

TEST(DateTimeMask, ReplacesPlaceholdersInEitherCase) {
  const DateTimeRec Mar5{2027, 3, 5, 14, 7, 9};
  struct Case {
    DateTimeRec DT;
    std::string Mask, Want;
  };
  // Placeholders dd, mm, yy, yyyy, hh, ii, ss and nnn match in either case, and text without them
  // passes through. A five-digit year yields only its first four digits under yyyy, and months 0
  // and 13 give an empty name.
  const Case Cases[] = {
      {Mar5, "dd/mm/yyyy", "05/03/2027"},
      {Mar5, "hh:II", "14:07"},
      {Mar5, "NNN", "Mar"},
      {Mar5, "nnn dd, YYYY", "Mar 05, 2027"},
      {Mar5, "mm/dd/yy", "03/05/27"},
      {Mar5, "HH:II:SS", "14:07:09"},
      {Mar5, "plain", "plain"},
      {DateTimeRec{1999, 12, 31, 0, 0, 0}, "NNN yy", "Dec 99"},
      {DateTimeRec{2001, 1, 2, 3, 4, 5}, "yyyymmdd hhiiss", "20010102 030405"},
      {DateTimeRec{12345, 1, 1, 0, 0, 0}, "yyyy", "1234"},
      {DateTimeRec{2027, 0, 1, 0, 0, 0}, "[NNN]", "[]"},
      {DateTimeRec{2027, 13, 1, 0, 0, 0}, "[NNN]", "[]"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Mask);
    EXPECT_EQ(FormatDateMask(c.DT, c.Mask), c.Want);
  }
}

TEST(DateTimeJulian, KnownDayNumbers) {
  struct Case {
    std::uint16_t Y, M, D;
    std::int32_t JD;
  };
  // Includes the Unix epoch, the leap day 2024-02-29, 1900-03-01 after the non-leap 1900, the
  // first and last packed days 1980-01-01 and 2107-12-31, and 1582-10-15.
  const Case Cases[] = {
      {2000, 1, 1, 2451545},  {1970, 1, 1, 2440588},   {2024, 2, 29, 2460370}, {1900, 3, 1, 2415080},
      {1858, 11, 17, 2400001}, {1980, 1, 1, 2444240},  {2107, 12, 31, 2490990}, {1582, 10, 15, 2299161},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.JD);
    std::int32_t JD = 0;
    DateToJulian(c.Y, c.M, c.D, JD);
    EXPECT_EQ(JD, c.JD);
    std::uint16_t Y = 0, M = 0, D = 0;
    JulianToDate(c.JD, Y, M, D);
    EXPECT_EQ(Y, c.Y);
    EXPECT_EQ(M, c.M);
    EXPECT_EQ(D, c.D);
  }
}

TEST(DateTimeJulian, ConsecutiveDaysRoundTrip) {
  // Every day from 1970 to 2110: the day number goes up by one and comes back unchanged.
  std::int32_t First = 0, Last = 0;
  DateToJulian(1970, 1, 1, First);
  DateToJulian(2110, 1, 1, Last);
  // Last is excluded, so 2110-01-01 is not visited; ASSERT stops at the first mismatch instead of
  // flooding the output.
  for (std::int32_t JD = First; JD < Last; ++JD) {
    std::uint16_t Y, M, D;
    JulianToDate(JD, Y, M, D);
    std::int32_t Back = 0;
    DateToJulian(Y, M, D, Back);
    ASSERT_EQ(Back, JD);
    // The floating-point formula of JulianToStr agrees with the integer one.
    const std::string Y4 = NumToStr(Y);
    // Format 3 is yy/mm/dd; substr(2, 2) takes the last two digits, which holds because every year
    // in the range has four digits.
    ASSERT_EQ(JulianToStr(JD, 3), Y4.substr(2, 2) + "/" + TwoDigits(M) + "/" + TwoDigits(D));
  }
}

TEST(DateTimeText, DateFormats) {
  const std::int32_t P = Pack(2027, 3, 5, 14, 7, 8);
  std::int32_t JD = 0;
  DateToJulian(2027, 3, 5, JD);
  struct Case {
    Byte Format;
    std::string Want;
  };
  // 1 is mm/dd/yy, 2 is dd/mm/yy and 3 is yy/mm/dd; 0 and 4 are out of range and give empty text
  // from both functions.
  const Case Cases[] = {{1, "03/05/27"}, {2, "05/03/27"}, {3, "27/03/05"}, {0, ""}, {4, ""}};
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(DateDosToStr(P, c.Format), c.Want);
    EXPECT_EQ(JulianToStr(JD, c.Format), c.Want);
  }
}

TEST(DateTimeText, DateStrConversions) {
  struct Case {
    std::string S;
    std::int32_t JD, Dos;
    bool Valid;
  };
  // The two readers split two-digit years differently: for the day number 19 is 2019 but 20 is
  // 1920, while for the packed form 79 is 2079, 80 is 1980, 99 is 1999 and 20 is 2020.
  const Case Cases[] = {
      {"01/01/00", 2451545, Pack(2000, 1, 1), true},
      {"12/31/99", 2451544, Pack(1999, 12, 31), true},
      {"03/01/19", 2458544, Pack(2019, 3, 1), true},
      {"03/01/20", 2422385, Pack(2020, 3, 1), true},  // Julian: 1920; DOS: 2020
      {"02/29/80", 2444299, Pack(1980, 2, 29), true},
      {"06/15/79", 2444040, Pack(2079, 6, 15), true},
      {"13/01/00", 0, 0, false},
      {"00/10/00", 0, 0, false},
      {"01/32/00", 0, 0, false},
      {"01/00/00", 0, 0, false},
      {"02/31/00", 0, 0, true},  // the length of the month is not tested
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.S);
    EXPECT_EQ(ValidDateStr(c.S), c.Valid);
    // Invalid texts, and the 02/31 row whose day number is not given, skip the conversions.
    if (!c.Valid || c.JD == 0) continue;
    EXPECT_EQ(DateStrToJulian(c.S), c.JD);
    EXPECT_EQ(DateStrToDos(c.S), c.Dos);
  }
}

TEST(DateTimeText, ShortDateTextsAreReadSafely) {
  // Texts shorter than a date must be rejected without reading past their end.
  EXPECT_FALSE(ValidDateStr(""));
  EXPECT_FALSE(ValidDateStr("1"));
  // Five characters with no year part are accepted and read as year 2000.
  EXPECT_TRUE(ValidDateStr("01/02"));
  EXPECT_EQ(DateStrToDos("01/02"), Pack(2000, 1, 2));
  EXPECT_EQ(DateStrToJulian("01/01"), 2451545);
}

TEST(DateTimeDos, UnpacksTheFatLayout) {
  struct Case {
    std::int32_t Packed;
    std::string Want;
  };
  // 0xFFFFFFFF sets every field to its bit maximum: month 15, hour 31, minute 63 and seconds 31*2.
  // None of them is range-checked on unpacking.
  const Case Cases[] = {
      {Pack(2027, 3, 5, 14, 7, 58), "2027-3-5 14:7:58"},
      {Pack(1980, 1, 1), "1980-1-1 0:0:0"},
      {Pack(2107, 12, 31, 23, 59, 58), "2107-12-31 23:59:58"},
      {Pack(2000, 6, 7, 8, 9, 11), "2000-6-7 8:9:10"},  // odd seconds are stored halved
      {static_cast<std::int32_t>(0xFFFFFFFFu), "2107-15-31 31:63:62"},
  };
  for (const Case& c : Cases) {
    DateTimeRec DT{};
    DosToDateTime(DT, c.Packed);
    EXPECT_EQ(Show(DT), c.Want);
  }
}

TEST(DateTimeDos, TimeTexts) {
  struct Case {
    int Hour, Min, Sec;
    std::string H24, H12, Hms;
  };
  // Hour 0 shows as 12 with a, hour 12 as 12 with p and hour 13 as 01. DosTimeStr takes the form
  // as a number: 0 is 24-hour, 1 is 12-hour, 2 adds seconds, and 3 gives empty text.
  const Case Cases[] = {
      {0, 5, 0, "00:05", "12:05a", "00:05:00"},   {1, 0, 2, "01:00", "01:00a", "01:00:02"},
      {11, 59, 58, "11:59", "11:59a", "11:59:58"}, {12, 0, 0, "12:00", "12:00p", "12:00:00"},
      {13, 30, 10, "13:30", "01:30p", "13:30:10"}, {23, 59, 0, "23:59", "11:59p", "23:59:00"},
  };
  for (const Case& c : Cases) {
    const std::int32_t P = Pack(2001, 2, 3, c.Hour, c.Min, c.Sec);
    SCOPED_TRACE(c.H24);
    EXPECT_EQ(DosTimeToStr(P, false), c.H24);
    EXPECT_EQ(DosTimeToStr(P, true), c.H12);
    EXPECT_EQ(DosTimeStr(P, 0), c.H24);
    EXPECT_EQ(DosTimeStr(P, 1), c.H12);
    EXPECT_EQ(DosTimeStr(P, 2), c.Hms);
    EXPECT_EQ(DosTimeStr(P, 3), "");
  }
}

TEST(DateTimeDos, DayOfWeekIsRightForEveryDosYear) {
  struct Case {
    int Y, M, D;
    Byte Want;
  };
  // 2100 is not a leap year, so Sunday 2100-02-28 is followed directly by Monday 2100-03-01.
  const Case Cases[] = {
      {2000, 1, 1, 6},  {1999, 12, 31, 5}, {2024, 1, 1, 1},  {1980, 1, 1, 2}, {2000, 2, 29, 2},
      {2000, 3, 1, 3},  {2100, 2, 28, 0},  {2100, 3, 1, 1},  {2107, 12, 31, 6}, {2027, 3, 5, 5},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.M) + "-" + std::to_string(c.D));
    EXPECT_EQ(DayOfWeek(Pack(c.Y, c.M, c.D)), c.Want);
  }
  // Every day of the packed range: the weekday follows the day number (0 = Sunday).
  std::int32_t First = 0, Last = 0;
  DateToJulian(1980, 1, 1, First);
  DateToJulian(2108, 1, 1, Last);
  for (std::int32_t JD = First; JD < Last; ++JD) {
    std::uint16_t Y, M, D;
    JulianToDate(JD, Y, M, D);
    // JD 2451545 (2000-01-01, a Saturday) gives 2451546 % 7 = 6, so this formula yields 0 for
    // Sunday, the same numbering DayOfWeek uses.
    ASSERT_EQ(DayOfWeek(Pack(Y, M, D)), (JD + 1) % 7) << Y << "-" << M << "-" << D;
  }
}

TEST_F(DateTimeClock, DaysAgoCountsFromToday) {
  At(2000, 1, 11, 12, 0, 0);
  // Mode 1 reads the value as a day number: 2000-01-11 minus 2000-01-01 is 10.
  EXPECT_EQ(DaysAgo(2451545, 1), 10);
  // Mode 2 reads a packed date and ignores its time, so 23:59:58 still counts as 10 days.
  EXPECT_EQ(DaysAgo(Pack(2000, 1, 1, 23, 59, 58), 2), 10);
  EXPECT_EQ(DaysAgo(Pack(1999, 12, 31), 2), 11);
  // Modes other than 1 and 2 give 0.
  EXPECT_EQ(DaysAgo(2451545, 0), 0);
  EXPECT_EQ(DaysAgo(2451545, 3), 0);
}

TEST_F(DateTimeClock, TimerTurnsUpAfterItsDelta) {
  struct Case {
    const char* Name;
    TClockReading Set, Before, After;
  };
  // The second case passes only if TimerUp sees the reading at 11:00:00.50, which is 50 within the
  // new hour, as past the target 360050; the hour rolling over must be accounted for.
  const Case Cases[] = {
      {"within the hour", {2027, 3, 5, 10, 20, 30, 50}, {2027, 3, 5, 10, 20, 31, 49}, {2027, 3, 5, 10, 20, 31, 50}},
      {"across the full hour", {2027, 3, 5, 10, 59, 59, 50}, {2027, 3, 5, 10, 59, 59, 99}, {2027, 3, 5, 11, 0, 0, 50}},
      {"at the start of the hour", {2027, 3, 5, 11, 0, 0, 0}, {2027, 3, 5, 11, 0, 0, 99}, {2027, 3, 5, 11, 0, 1, 0}},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    FakeNow = c.Set;
    const std::int32_t Target = TimerSet(100);
    // The count is in hundredths within the hour: for 10:59:59.50 that is 59*6000 + 59*100 + 50 +
    // 100 = 360050, past the hour's 360000.
    EXPECT_EQ(Target, (c.Set.Min * 6000 + c.Set.Sec * 100 + c.Set.Hundredths) + 100);
    // A timer is never up at the moment it is set.
    EXPECT_FALSE(TimerUp(Target));
    FakeNow = c.Before;
    EXPECT_FALSE(TimerUp(Target));
    FakeNow = c.After;
    EXPECT_TRUE(TimerUp(Target));
  }
}

TEST(DateTimeDurations, SecondsAsText) {
  struct Case {
    std::int32_t Secs;
    std::string HM, HHMM, HMS, MS, DHMS;
  };
  // Hours are not wrapped at 24, and minutes in SecsToMS are total minutes. Two-digit fields keep
  // only their first two digits, as ZeroPad2 does, so 86399 s (1439 min 59 s) shows as 14:59 and
  // 360000 s (100 hours) as 10:00.
  const Case Cases[] = {
      {0, "00:00", "00:00", "00:00:00", "00:00", "0d 0h 0m 0s"},
      {59, "00:00", "00:00", "00:00:59", "00:59", "0d 0h 0m 59s"},
      {3725, "01:02", "01:02", "01:02:05", "62:05", "0d 1h 2m 5s"},
      {86399, "23:59", "23:59", "23:59:59", "14:59", "0d 23h 59m 59s"},
      {90061, "25:01", "25:01", "25:01:01", "15:01", "1d 1h 1m 1s"},
      {360000, "10:00", "10:00", "10:00:00", "60:00", "4d 4h 0m 0s"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Secs);
    EXPECT_EQ(SecsToHM(c.Secs), c.HM);
    EXPECT_EQ(SecsToHHMM(c.Secs), c.HHMM);
    EXPECT_EQ(SecsToHMS(c.Secs), c.HMS);
    EXPECT_EQ(SecsToMS(c.Secs), c.MS);
    EXPECT_EQ(SecsToDHMS(c.Secs), c.DHMS);
  }
}

TEST(DateTimeUnix, SecondsToCalendar) {
  struct Case {
    std::int32_t N;
    std::string Want;
  };
  // 2147483647, the int32 maximum, lands on 2038-01-19 03:14:07; 1972-02-29 and 2000-02-29 check
  // leap days.
  const Case Cases[] = {
      {0, "1970-1-1 0:0:0"},
      {68169600, "1972-2-29 0:0:0"},
      {68256000, "1972-3-1 0:0:0"},
      {94694399, "1972-12-31 23:59:59"},
      {94694400, "1973-1-1 0:0:0"},
      {951825600, "2000-2-29 12:0:0"},
      {946684798, "1999-12-31 23:59:58"},
      {2147483647, "2038-1-19 3:14:7"},
      {-1, "1970-1-1 0:0:0"},  // before 1970 has no date here
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.N);
    DateTimeRec DT{};
    UnixToDateTime(c.N, DT);
    EXPECT_EQ(Show(DT), c.Want);
    if (c.N < 0) continue;
    // Both back-conversions must give the original seconds.
    EXPECT_EQ(DateTimeToUnix(DT), c.N);
    EXPECT_EQ(DateTimeToUnixJ(DT), c.N);
  }
}

TEST(DateTimeUnix, CalendarToSecondsEveryDay) {
  // Both conversions agree with each other for every midday from 1970 to 2037.
  for (std::int32_t Day = 0; Day < 24837; ++Day) {
    // Midday keeps every value away from day boundaries. 24837 days reach 2038-01-01, so N stays
    // below the int32 maximum.
    const std::int32_t N = Day * 86400 + 43200;
    DateTimeRec DT{};
    UnixToDateTime(N, DT);
    ASSERT_EQ(DateTimeToUnix(DT), N);
    ASSERT_EQ(DateTimeToUnixJ(DT), N);
  }
}

TEST(DateTimeUnix, MonthOutsideTheTableIsSafe) {
  // An out-of-range month must not index outside the month table: 13 gives the same seconds as 12,
  // and 0 the same as January.
  EXPECT_EQ(DateTimeToUnix(DateTimeRec{1970, 13, 1, 0, 0, 0}), DateTimeToUnix(DateTimeRec{1970, 12, 1, 0, 0, 0}));
  EXPECT_EQ(DateTimeToUnix(DateTimeRec{1970, 0, 1, 0, 0, 0}), 0);
}

TEST(DateTimeUnix, PackedAndText) {
  // A packed 2000-01-01 midnight gives exactly 946684800, so no time-zone offset is applied.
  EXPECT_EQ(DosToUnix(Pack(2000, 1, 1)), 946684800);
  EXPECT_EQ(DosToUnix(Pack(2000, 2, 29, 12, 0, 0)), 951825600);
  struct Case {
    std::int32_t N;
    std::string Full, Date;
  };
  // UnixToStr gives hh:mm dd-mm-yyyy without seconds, and UnixToDateStr only the date part.
  const Case Cases[] = {
      {0, "00:00 01-01-1970", "01-01-1970"},
      {951825600, "12:00 29-02-2000", "29-02-2000"},
      {94694399, "23:59 31-12-1972", "31-12-1972"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.N);
    EXPECT_EQ(UnixToStr(c.N), c.Full);
    EXPECT_EQ(UnixToDateStr(c.N), c.Date);
  }
}

TEST(DateTimeNumbers, ZeroPadding) {
  struct Case {
    std::int32_t N;
    Byte W;
    std::string Two, Wide;
  };
  // ZeroPad2 keeps the first two characters of the number. ZeroPadN pads with blanks to width W
  // and turns only the first blank into 0, so 5 in width 4 is 0 then two blanks then 5. A width no
  // wider than the number leaves it as it is, and a negative number gets its 0 before the sign.
  const Case Cases[] = {
      {5, 2, "05", "05"},       {42, 2, "42", "42"},       {123, 2, "12", "123"},
      {5, 4, "05", "0  5"},     {2027, 4, "20", "2027"},   {7, 0, "07", "7"},
      {1, 12, "01", "0        1"},  // only the first fill blank becomes "0"
      {42, 3, "42", "042"},     {-5, 3, "-5", "0-5"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::to_string(c.N) + " in " + std::to_string(c.W));
    EXPECT_EQ(ZeroPad2(c.N), c.Two);
    EXPECT_EQ(ZeroPadN(c.N, c.W), c.Wide);
  }
}

TEST(DateTimeNumbers, StrToLongIsStrToNum) {
  // Covers a leading blank and sign, the $, % and & prefixes, 0x, empty text and values at and
  // just past the int32 limits. Only agreement between the two functions is required.
  for (const char* S : {"12", " +12", "$1F", "%101", "&17", "0x10", "1A", "", "2147483648", "-2147483648"}) {
    SCOPED_TRACE(S);
    EXPECT_EQ(StrToLong(S), StrToNum(S));
  }
}

}  // namespace
