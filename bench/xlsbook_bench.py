"""The same rows as xlsbook_bench, written by xlwt or read by xlrd; or written as a CSV file
(UTF-8) for LibreOffice to make a book of.
  xlsbook_bench.py write|read|csv FILE [ROWS]
"""
import sys
import time

COLUMNS = 10


def cell_value(r, c):
    if c % 2 == 0:
        return float(r * 10 + c) if c % 4 == 0 else r * 10 + c + 0.25
    return "品名%d-%d番" % (r, c)


def write(path, rows):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r in range(rows):
        row = sheet.row(r)
        for c in range(COLUMNS):
            row.write(c, cell_value(r, c))
    book.save(path)


def read(path, rows):
    import xlrd
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    mismatches = 0
    for r in range(rows):
        for c in range(COLUMNS):
            if sheet.cell_value(r, c) != cell_value(r, c):
                mismatches += 1
    if mismatches:
        sys.exit("%d cells differ" % mismatches)


def csv(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        for r in range(rows):
            f.write(",".join(str(int(v)) if isinstance(v, float) and v == int(v) else str(v)
                             for v in (cell_value(r, c) for c in range(COLUMNS))) + "\n")


def main():
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 65535
    if sys.argv[1] == "csv":
        return csv(sys.argv[2], rows)
    start = time.monotonic()
    (write if sys.argv[1] == "write" else read)(sys.argv[2], rows)
    print("%s %s %d rows x %d cells: %.3f s" % ("xlwt" if sys.argv[1] == "write" else "xlrd", sys.argv[1], rows,
                                                COLUMNS, time.monotonic() - start))


main()
