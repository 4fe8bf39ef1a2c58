#!/usr/bin/python3
# Independent reader for the workbook tests: dumps an .xls file, read with xlrd, as lines of
# code page 932 text:  V <tab> BIFF version (80 for Excel 97/2000, 50 for Excel 95),
# S <tab> index <tab> name, and for every non-empty cell
# C <tab> sheet <tab> row <tab> column <tab> kind <tab> value <tab> style
# kind: t text, n number, o other; style: "b" when bold, then "|" and the number format.
import sys
import xlrd


def number_text(value):
    return str(int(value)) if value == int(value) else repr(value)


def clean(text):
    return text.replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = ["V\t%d" % book.biff_version]
    for index, sheet in enumerate(book.sheets()):
        out.append("S\t%d\t%s" % (index, clean(sheet.name)))
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    kind, value = "t", cell.value
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    kind, value = "n", number_text(cell.value)
                else:
                    kind, value = "o", str(cell.value)
                xf = book.xf_list[cell.xf_index]
                bold = "b" if book.font_list[xf.font_index].bold else ""
                fmt = book.format_map[xf.format_key].format_str
                out.append("C\t%d\t%d\t%d\t%s\t%s\t%s|%s" %
                           (index, row, column, kind, clean(value), bold, fmt))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("cp932", "replace"))


if __name__ == "__main__":
    main(sys.argv[1])
