// Date and time utilities.
#include "wDateTime.h"

#include <cmath>
#include <ctime>

#include "wStrUtil.h"

namespace {

// Index 0 is blank, so a month number 1..12 indexes its name directly.
const char* const MonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int DaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Reads the wall clock in local time; hundredths come from the nanoseconds, 0..99.
TClockReading SystemClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  return TClockReading{static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint16_t>(t.tm_mon + 1),
                       static_cast<std::uint16_t>(t.tm_mday),        static_cast<std::uint16_t>(t.tm_hour),
                       static_cast<std::uint16_t>(t.tm_min),         static_cast<std::uint16_t>(t.tm_sec),
                       static_cast<std::uint16_t>(ts.tv_nsec / 10000000)};
}

// Every reading below goes through Now and so through this pointer; SetDateTimeClock swaps it, and
// null puts SystemClock back.
TClockFunc Clock = SystemClock;

TClockReading Now() { return Clock(); }

// Packs a date and time in the MS-DOS/FAT layout; each field keeps only its own bits.
std::int32_t PackDos(int Year, int Month, int Day, int Hour, int Min, int Sec) {
  // Each field is masked to its width before shifting, so years count from 1980 in seven bits
  // (1980..2107) and seconds are halved: 59 packs as 29 and unpacks as 58.
  const std::uint32_t p = (static_cast<std::uint32_t>(Year - 1980) & 127u) << 25 |
                          (static_cast<std::uint32_t>(Month) & 15u) << 21 |
                          (static_cast<std::uint32_t>(Day) & 31u) << 16 |
                          (static_cast<std::uint32_t>(Hour) & 31u) << 11 |
                          (static_cast<std::uint32_t>(Min) & 63u) << 5 | (static_cast<std::uint32_t>(Sec / 2) & 31u);
  return static_cast<std::int32_t>(p);
}

// The character range [From, From + Count) of S, shorter or empty past its end.
std::string_view Field(std::string_view S, std::size_t From, std::size_t Count) {
  // string_view::substr throws when From is past the end, so that case returns an empty view
  // instead.
  return From >= S.size() ? std::string_view() : S.substr(From, Count);
}

// "YY": the third and fourth digit of a year.
std::string YearDigits34(std::int32_t Year) {
  const std::string s = NumToStr(Year);
  // For 1999 the text is "1999" and this gives "99"; a year of one or two digits gives an empty
  // string.
  return s.size() > 2 ? s.substr(2, 2) : std::string();
}

// Format 1 is MM/DD/YY, 2 is DD/MM/YY, 3 is YY/MM/DD; any other gives an empty string.
std::string JoinDate(const std::string& MM, const std::string& DD, const std::string& YY, Byte Format) {
  switch (Format) {
    case 1: return MM + "/" + DD + "/" + YY;
    case 2: return DD + "/" + MM + "/" + YY;
    case 3: return YY + "/" + MM + "/" + DD;
    default: return "";
  }
}

// Years count from 1970, so the first leap year is 1972 at Years 2, then every fourth.
bool UnixLeap(std::int64_t YearsSince1970) { return (YearsSince1970 + 2) % 4 == 0; }

// The cast through uint32_t keeps only the low 32 bits of a result outside the int32 range.
std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Division truncates toward zero, so a is -1 for January and February and 0 otherwise; 1/1/1970
// gives 2440588, the same number DateToJulian gives for that day.
std::int32_t JulianFromMDY(std::int64_t M, std::int64_t D, std::int64_t Y) {
  const std::int64_t a = (M - 14) / 12;
  return Wrap32(D - 32075 + 1461 * (Y + 4800 + a) / 4 + 367 * (M - 2 - 12 * a) / 12 -
                3 * ((Y + 4900 + a) / 100) / 4);
}

// Month, day and two-digit year of an MM/DD/YY text.
void ReadDateStr(std::string_view S, std::int32_t& M, std::int32_t& D, std::int32_t& YY) {
  // Positions 0, 3 and 6 are read whatever the separators are, so "12/31/99" gives 12, 31, 99; a
  // short string yields empty fields.
  M = StrToNum(Field(S, 0, 2));
  D = StrToNum(Field(S, 3, 2));
  YY = StrToNum(Field(S, 6, 2));
}

std::string PadNumber(std::int32_t N, std::size_t W) {
  std::string s = NumToStr(N);
  if (s.size() < W) s.insert(0, W - s.size(), ' ');
  return s;
}

}  // namespace

void SetDateTimeClock(TClockFunc NewClock) { Clock = NewClock ? NewClock : SystemClock; }

void GetDateTimeNow(DateTimeRec& DT) {
  const TClockReading r = Now();
  DT = DateTimeRec{r.Year, r.Month, r.Day, r.Hour, r.Min, r.Sec};
}

std::string FormatDateMask(DateTimeRec DT, std::string_view Mask) {
  const std::string Year = NumToStr(DT.Year).substr(0, 4);
  // YYYY must be replaced before YY, or YY would take both halves of it.
  std::string R = ReplaceAll(Mask, "YYYY", Year);
  R = ReplaceAll(R, "YY", Year.size() > 2 ? Year.substr(2, 2) : std::string());
  R = ReplaceAll(R, "MM", TwoDigits(DT.Month));
  R = ReplaceAll(R, "DD", TwoDigits(DT.Day));
  R = ReplaceAll(R, "HH", TwoDigits(DT.Hour));
  R = ReplaceAll(R, "II", TwoDigits(DT.Min));
  R = ReplaceAll(R, "SS", TwoDigits(DT.Sec));
  // A month outside 1..12 has no name.
  R = ReplaceAll(R, "NNN", DT.Month >= 1 && DT.Month <= 12 ? MonthNames[DT.Month] : "");
  return R;
}

// ---- Julian day numbers ----------------------------------------------------

void DateToJulian(std::uint16_t Y, std::uint16_t M, std::uint16_t D, std::int32_t& JD) {
  std::int64_t Mp, Yp;
  // Counting from March puts the leap day at the year's end: January and February become months 10
  // and 11 of the year before.
  if (M > 2) {
    Mp = M - 3;
    Yp = Y;
  } else {
    Mp = M + 9;
    Yp = Y - 1;
  }
  const std::int64_t C = Yp / 100, A = Yp % 100;
  // Worked: 1970-01-01 gives Mp 10, Yp 1969, C 19, A 69, and 693960 + 25202 + 306 + 1 + 1721119 =
  // 2440588.
  JD = Wrap32(146097 * C / 4 + 1461 * A / 4 + (153 * Mp + 2) / 5 + D + 1721119);
}

void JulianToDate(std::int32_t JD, std::uint16_t& Y, std::uint16_t& M, std::uint16_t& D) {
  // Inverse of DateToJulian: 2440588 gives J 2877875, C 19, R 102035, Yr 69, T 1532, Mo 10, Dy 1,
  // and March-based month 10 turns into January 1970.
  const std::int64_t J = 4 * static_cast<std::int64_t>(JD) - 6884477;
  const std::int64_t C = J / 146097;
  const std::int64_t R = (J % 146097) | 3;
  std::int64_t Yr = R / 1461;
  const std::int64_t T = ((R % 1461) + 4) / 4 * 5 - 3;
  std::int64_t Mo = T / 153;
  const std::int64_t Dy = ((T % 153) + 5) / 5;
  Yr += 100 * C;
  if (Mo >= 10) {
    Mo -= 9;
    ++Yr;
  } else {
    Mo += 3;
  }
  Y = static_cast<std::uint16_t>(Yr);
  M = static_cast<std::uint16_t>(Mo);
  D = static_cast<std::uint16_t>(Dy);
}

std::int32_t CurDateJulian() {
  const TClockReading r = Now();
  std::int32_t JD;
  DateToJulian(r.Year, r.Month, r.Day, JD);
  return JD;
}

// ---- Packed DOS date-times and the current time ------------------------------

std::int32_t DosNow() {
  const TClockReading r = Now();
  return PackDos(r.Year, r.Month, r.Day, r.Hour, r.Min, r.Sec);
}

// No field is checked, so a month of 0 or 13..15 and a day of 0 come back as stored; seconds are
// always even.
void DosToDateTime(DateTimeRec& DT, std::int32_t Packed) {
  const std::uint32_t p = static_cast<std::uint32_t>(Packed);
  DT.Year = static_cast<std::uint16_t>(((p >> 25) & 127u) + 1980);
  DT.Month = static_cast<std::uint16_t>((p >> 21) & 15u);
  DT.Day = static_cast<std::uint16_t>((p >> 16) & 31u);
  DT.Hour = static_cast<std::uint16_t>((p >> 11) & 31u);
  DT.Min = static_cast<std::uint16_t>((p >> 5) & 63u);
  DT.Sec = static_cast<std::uint16_t>((p & 31u) * 2);
}

std::int32_t SecsSinceMidnight() {
  const TClockReading r = Now();
  return r.Hour * 3600 + r.Min * 60 + r.Sec;
}

std::int32_t MinsSinceMidnight() {
  const TClockReading r = Now();
  return r.Hour * 60 + r.Min;
}

// ---- Dates as text -------------------------------------------------------------

std::string DateDosToStr(std::int32_t Packed, Byte Format) {
  DateTimeRec DT;
  DosToDateTime(DT, Packed);
  return JoinDate(TwoDigits(DT.Month), TwoDigits(DT.Day), YearDigits34(DT.Year), Format);
}

std::string JulianToStr(std::int32_t JD, Byte Format) {
  // Same day numbers as DateToJulian, worked in doubles with trunc: 2440588 passes through n 68, i
  // 69, j 11, d 1, m 1 and y 1970, giving "01/01/70" for Format 1.
  double l = static_cast<double>(JD) + 68569;
  const double n = std::trunc(4 * l / 146097);
  l = l - std::trunc((146097 * n + 3) / 4);
  const double i = std::trunc(4000 * (l + 1) / 1461001);
  l = l - std::trunc(1461 * i / 4) + 31;
  const double j = std::trunc(80 * l / 2447);
  const double d = l - std::trunc(2447 * j / 80);
  l = std::trunc(j / 11);
  const double m = j + 2 - 12 * l;
  const double y = 100 * (n - 49) + i + l;
  return JoinDate(TwoDigits(static_cast<std::int32_t>(m)), TwoDigits(static_cast<std::int32_t>(d)),
                  YearDigits34(static_cast<std::int32_t>(y)), Format);
}

std::int32_t DateStrToJulian(std::string_view S) {
  std::int32_t M, D, YY;
  ReadDateStr(S, M, D, YY);
  // Two-digit years below 20 are read as 20xx and the rest as 19xx, so "01/01/70" gives 2440588.
  return JulianFromMDY(M, D, YY < 20 ? 2000 + YY : 1900 + YY);
}

std::int32_t DateStrToDos(std::string_view S) {
  std::int32_t M, D, YY;
  ReadDateStr(S, M, D, YY);
  // Here the split is at 80: "01/01/79" packs as 2079 and "01/01/80" as 1980.
  return PackDos(YY < 80 ? 2000 + YY : 1900 + YY, M, D, 0, 0, 0);
}

bool ValidDateStr(std::string_view S) {
  std::int32_t M, D, YY;
  ReadDateStr(S, M, D, YY);
  // Only the ranges are checked, not the month's length or the year, so "02/31/99" passes.
  return M >= 1 && M <= 12 && D >= 1 && D <= 31;
}

// Mode 1 takes V as a day number, Mode 2 as a packed DOS date, which passes through MM/DD/YY text
// and so through the year split of DateStrToJulian; any other Mode gives 0.
std::int32_t DaysAgo(std::int32_t V, Byte Mode) {
  switch (Mode) {
    case 1: return CurDateJulian() - V;
    case 2: return CurDateJulian() - DateStrToJulian(DateDosToStr(V, 1));
    default: return 0;
  }
}

Byte DayOfWeek(std::int32_t Packed) {
  DateTimeRec DT;
  DosToDateTime(DT, Packed);
  const std::int64_t Y = DT.Year, M = DT.Month, D = DT.Day;
  // The century correction is trunc(0.75 * (centuries + 1)) + 1, which keeps
  // 0 = Sunday for every Gregorian year.
  std::int64_t n;
  // Worked: 1970-01-01 takes the first branch, n = 719050 + 1 + 492 - 16 = 719527, and 719527 mod
  // 7 is 4, Thursday.
  if (M < 3)
    n = 365 * Y + D + 31 * (M - 1) + (Y - 1) / 4 - (static_cast<std::int64_t>(0.75 * ((Y - 1) / 100 + 1)) + 1);
  else
    n = 365 * Y + D + 31 * (M - 1) - static_cast<std::int64_t>(0.4 * M + 2.3) + Y / 4 -
        (static_cast<std::int64_t>(0.75 * (Y / 100 + 1)) + 1);
  return static_cast<Byte>(((n % 7) + 7) % 7);
}

// ---- Times as text -------------------------------------------------------------

std::string DosTimeToStr(std::int32_t Packed, bool TwelveHour) {
  DateTimeRec DT;
  DosToDateTime(DT, Packed);
  if (!TwelveHour) return TwoDigits(DT.Hour) + ":" + TwoDigits(DT.Min);
  const bool Pm = DT.Hour >= 12;
  // Hours 0 and 12 both show as 12 and hours above 12 drop by 12: 00:30 is 12:30a, 12:30 is
  // 12:30p, 13:05 is 01:05p.
  int h = DT.Hour % 12 == 0 && DT.Hour <= 12 ? 12 : (DT.Hour > 12 ? DT.Hour - 12 : DT.Hour);
  return TwoDigits(h) + ":" + TwoDigits(DT.Min) + (Pm ? "p" : "a");
}

std::string DosTimeStr(std::int32_t Packed, Byte Mode) {
  // Mode 0 is 24-hour HH:MM, 1 is twelve-hour with a or p, 2 adds seconds; any other mode gives an
  // empty string.
  switch (Mode) {
    case 0: return DosTimeToStr(Packed, false);
    case 1: return DosTimeToStr(Packed, true);
    case 2: {
      DateTimeRec DT;
      DosToDateTime(DT, Packed);
      return TwoDigits(DT.Hour) + ":" + TwoDigits(DT.Min) + ":" + TwoDigits(DT.Sec);
    }
    default: return "";
  }
}

// ---- Time stamps -----------------------------------------------------------------

namespace {
std::int32_t HourStamp() {
  const TClockReading r = Now();
  // Hundredths within the current hour, 0..359999; the hour itself is dropped, so the stamp
  // restarts at 0 each hour.
  return (r.Min % 60) * 6000 + (r.Sec % 60) * 100 + r.Hundredths;
}
}  // namespace

// The target may pass 359999: at 59:59.00 (359900) a Delta of 200 gives 360100, which TimerUp
// reaches only after the wrap.
std::int32_t TimerSet(std::int32_t Delta) { return Wrap32(static_cast<std::int64_t>(HourStamp()) + Delta); }

bool TimerUp(std::int32_t Target) {
  std::int64_t Stamp = HourStamp();
  // A stamp more than 65536 below the target is taken as the next hour: with target 360100, a
  // stamp of 100 becomes 360100 and the timer is up.
  if (Stamp < static_cast<std::int64_t>(Target) - 65536) Stamp += 360000;  // the hour has wrapped
  return Stamp - Target >= 0;
}

// ---- Durations -----------------------------------------------------------------

std::string SecsToHM(std::int32_t Secs) { return TwoDigits(Secs / 3600) + ":" + TwoDigits((Secs / 60) % 60); }

std::string SecsToHHMM(std::int32_t Secs) {
  // Hours are Secs / 3600 with no split into days; minutes are what is left within the hour.
  return PadLeftCut(NumToStr(Secs / 3600), '0', 2) + ":" + PadLeftCut(NumToStr((Secs / 60) % 60), '0', 2);
}

std::string SecsToHMS(std::int32_t Secs) { return SecsToHHMM(Secs) + ":" + PadLeftCut(NumToStr(Secs % 60), '0', 2); }

std::string SecsToMS(std::int32_t Secs) {
  return PadLeftCut(NumToStr(Secs / 60), '0', 2) + ":" + PadLeftCut(NumToStr(Secs % 60), '0', 2);
}

std::string SecsToDHMS(std::int32_t Secs) {
  // Worked: 90061 seconds is 1 day, 3661 left gives 1h, 61 gives 1m and 1s: "1d 1h 1m 1s".
  return NumToStr(Secs / 86400) + "d " + NumToStr((Secs % 86400) / 3600) + "h " + NumToStr((Secs % 3600) / 60) +
         "m " + NumToStr(Secs % 60) + "s";
}

// ---- Unix seconds --------------------------------------------------------------

void UnixToDateTime(std::int32_t N, DateTimeRec& DT) {
  // Seconds before 1970 have no date in this count; they are taken as 1970-01-01 00:00:00.
  std::int64_t Rest = N < 0 ? 0 : N;
  // Whole years are taken off one by one, then months up to November, and December gets whatever
  // is left; 31536000 seconds leaves 0 after 1970's 365 days, giving 1971-01-01 00:00:00.
  std::int64_t Years = 0;
  for (;;) {
    const std::int64_t YearSecs = (UnixLeap(Years) ? 366 : 365) * 86400LL;
    if (Rest < YearSecs) break;
    Rest -= YearSecs;
    ++Years;
  }
  int Month = 0;
  for (; Month < 11; ++Month) {
    const std::int64_t MonthSecs = (DaysPerMonth[Month] + (Month == 1 && UnixLeap(Years) ? 1 : 0)) * 86400LL;
    if (Rest < MonthSecs) break;
    Rest -= MonthSecs;
  }
  DT.Year = static_cast<std::uint16_t>(1970 + Years);
  DT.Month = static_cast<std::uint16_t>(Month + 1);
  DT.Day = static_cast<std::uint16_t>(Rest / 86400 + 1);
  Rest %= 86400;
  DT.Hour = static_cast<std::uint16_t>(Rest / 3600);
  Rest %= 3600;
  DT.Min = static_cast<std::uint16_t>(Rest / 60);
  DT.Sec = static_cast<std::uint16_t>(Rest % 60);
}

std::int32_t DateTimeToUnix(DateTimeRec DT) {
  std::int64_t Secs = 0;
  const std::int64_t Years = static_cast<std::int64_t>(DT.Year) - 1970;
  // A year before 1970 makes Years negative, so no years are added and February's leap day is
  // judged as for 1970.
  for (std::int64_t y = 0; y < Years; ++y) Secs += (UnixLeap(y) ? 366 : 365) * 86400LL;
  // Only the twelve months of the table are counted, whatever Month holds.
  const int Months = DT.Month > 12 ? 11 : DT.Month - 1;
  for (int m = 0; m < Months; ++m)
    Secs += (DaysPerMonth[m] + (m == 1 && UnixLeap(Years < 0 ? 0 : Years) ? 1 : 0)) * 86400LL;
  // Worked: 1971-01-01 00:00:00 adds 365 days for 1970 and nothing else, giving 31536000, which
  // UnixToDateTime takes back to that date.
  Secs += (static_cast<std::int64_t>(DT.Day) - 1) * 86400 + DT.Hour * 3600LL + DT.Min * 60LL + DT.Sec;
  return Wrap32(Secs);
}

std::int32_t DateTimeToUnixJ(DateTimeRec DT) {
  std::int32_t JD;
  DateToJulian(DT.Year, DT.Month, DT.Day, JD);
  // DateToJulian gives 2440588 for 1970-01-01, so that day starts at 0 seconds.
  return Wrap32((static_cast<std::int64_t>(JD) - 2440588) * 86400 + DT.Hour * 3600LL + DT.Min * 60LL + DT.Sec);
}

std::int32_t DosToUnix(std::int32_t Packed) {
  DateTimeRec DT;
  DosToDateTime(DT, Packed);
  return DateTimeToUnixJ(DT);
}

std::string UnixToStr(std::int32_t N) {
  DateTimeRec DT;
  UnixToDateTime(N, DT);
  return ZeroPad2(DT.Hour) + ":" + ZeroPad2(DT.Min) + " " + ZeroPadN(DT.Day, 2) + "-" + ZeroPadN(DT.Month, 2) + "-" +
         ZeroPadN(DT.Year, 4);
}

std::string UnixToDateStr(std::int32_t N) {
  DateTimeRec DT;
  UnixToDateTime(N, DT);
  return ZeroPadN(DT.Day, 2) + "-" + ZeroPadN(DT.Month, 2) + "-" + ZeroPadN(DT.Year, 4);
}

// ---- Number fill and conversion --------------------------------------------------

std::string ZeroPad2(std::int32_t N) {
  // Two places, a leading blank turned to 0 and anything longer cut: 7 becomes "07", 123 becomes
  // "12".
  std::string s = PadNumber(N, 2).substr(0, 2);
  if (s[0] == ' ') s[0] = '0';
  return s;
}

std::string ZeroPadN(std::int32_t N, Byte W) {
  std::string s = PadNumber(N, W > 10 ? 10 : W);
  // Only the first character is turned from a blank into "0": 5 in four
  // characters is "0  5".
  if (!s.empty() && s[0] == ' ') s[0] = '0';
  return s;
}

std::int32_t StrToLong(std::string_view S) { return StrToNum(S); }
