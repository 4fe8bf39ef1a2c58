#!/usr/bin/python3
# Makes the workbooks that the tests start from, with xlwt (an independent writer). Reads code
# page 932 lines from standard input:  S <tab> name  starts a sheet;
# C <tab> row <tab> column <tab> kind <tab> value [<tab> style]  adds a cell to it, kind t text
# or n number, style "b" for bold and/or "|" and a number format ("b|0.00").
import sys
import xlwt


def style_for(code):
    bold, _, fmt = code.partition("|")
    style = xlwt.XFStyle()
    if bold == "b":
        font = xlwt.Font()
        font.bold = True
        style.font = font
    if fmt:
        style.num_format_str = fmt
    return style


def main(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = None
    for line in sys.stdin.buffer.read().decode("cp932").splitlines():
        parts = line.split("\t")
        if parts[0] == "S":
            sheet = book.add_sheet(parts[1])
        elif parts[0] == "C":
            row, column, kind, value = int(parts[1]), int(parts[2]), parts[3], parts[4]
            data = float(value) if kind == "n" else value
            if len(parts) > 5:
                sheet.write(row, column, data, style_for(parts[5]))
            else:
                sheet.write(row, column, data)
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
