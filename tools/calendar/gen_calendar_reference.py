#!/usr/bin/env python3
"""Writes tests/data/calendar_reference.txt: one line per year 1900-2100 made with Python's
datetime, to check the calendar engine on every day of those years.

Line: year day_number_of_1_January iso_weekday_of_1_January days_in_year fnv1a32
  day numbers count from 1 March of year 0 (1 January 1970 is day 719468);
  fnv1a32 is the 32-bit FNV-1a hash of the year's day records, one per day in order, each the
  text "n y m d weekday yearday isoyear isoweek sundayweek\\n" with the day number n, the ISO
  weekday (1 Monday .. 7 Sunday), the 1-based day of the year, the ISO year and week, and the
  Sunday-based week (week 1 runs from 1 January to the first Saturday).

Usage: gen_calendar_reference.py > tests/data/calendar_reference.txt
"""
import datetime

DAY_NUMBER_OFFSET = 719468 - datetime.date(1970, 1, 1).toordinal()


def fnv1a32(data):
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def sunday_week(day):
    # %U counts the days before the first Sunday as week 0; here they are week 1.
    first_is_sunday = datetime.date(day.year, 1, 1).isoweekday() == 7
    return int(day.strftime("%U")) + (0 if first_is_sunday else 1)


def day_record(day):
    iso = day.isocalendar()
    return "%d %d %d %d %d %d %d %d %d\n" % (
        day.toordinal() + DAY_NUMBER_OFFSET, day.year, day.month, day.day, day.isoweekday(),
        day.timetuple().tm_yday, iso[0], iso[1], sunday_week(day))


def main():
    print("# Calendar reference for 1900-2100, made by tools/calendar/gen_calendar_reference.py.")
    one_day = datetime.timedelta(days=1)
    for year in range(1900, 2101):
        first = datetime.date(year, 1, 1)
        day = first
        records = []
        while day.year == year:
            records.append(day_record(day))
            day += one_day
        digest = fnv1a32("".join(records).encode("ascii"))
        print("%d %d %d %d %08x" % (year, first.toordinal() + DAY_NUMBER_OFFSET,
                                    first.isoweekday(), len(records), digest))


if __name__ == "__main__":
    main()
