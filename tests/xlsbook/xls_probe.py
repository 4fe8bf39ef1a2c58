"""Independent reader and writer for the workbook library's tests (Debian's xlrd and xlwt).

  xls_probe.py cells FILE            every sheet and cell as "sheet|name" and "r,c|type|value" lines
  xls_probe.py formats FILE SHEET    layout of one sheet: XF, number format, font, widths, merges, names
  xls_probe.py xlwt FILE             writes a small formatted book with xlwt
  xls_probe.py streams FILE          the compound file's streams but the workbook: "path|size|sha1"
  xls_probe.py runs FILE             every text cell with formatting runs: "r,c|text|char:font ..."
  xls_probe.py xlwt-names FILE       writes a book whose sheet names and texts lie outside code page 932
  xls_probe.py xlwt-times FILE       writes numbers in GENERAL, elapsed-time and colour formats
"""
import sys

import xlrd

TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}


def value_text(cell):
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return repr(float(cell.value))
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, "?")
    return str(cell.value)


def cells(path):
    book = xlrd.open_workbook(path, on_demand=False)
    out = ["biff|%d" % book.biff_version]
    for sheet in book.sheets():
        out.append("sheet|" + sheet.name)
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                out.append("%d,%d|%s|%s" % (r, c, TYPES[cell.ctype], value_text(cell)))
    return out


def formats(path, sheet_name):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_name(sheet_name)
    out = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            xf = book.xf_list[sheet.cell_xf_index(r, c)]
            font = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str
            out.append("%d,%d|fmt=%s|weight=%d|italic=%d|height=%d|font=%s|align=%d|%s" % (
                r, c, fmt, font.weight, font.italic, font.height, font.name,
                xf.alignment.hor_align, value_text(sheet.cell(r, c))))
    for c, info in sorted(sheet.colinfo_map.items())[:16]:
        out.append("col %d|width=%d|hidden=%d" % (c, info.width, info.hidden))
    for r, info in sorted(sheet.rowinfo_map.items()):
        out.append("row %d|height=%d" % (r, info.height))
    for merged in sorted(sheet.merged_cells):
        out.append("merged|%s" % (merged,))
    for name in book.name_obj_list:
        out.append("name|%s|%s" % (name.name, name.formula_text if hasattr(name, "formula_text") else ""))
    return out


def write_xlwt(path):
    import datetime
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    first = book.add_sheet("売上")
    bold = xlwt.easyxf("font: bold on")
    money = xlwt.easyxf(num_format_str="#,##0.00")
    dates = xlwt.easyxf(num_format_str="yyyy/mm/dd")
    first.write(0, 0, "品名", bold)
    first.write(0, 1, "数量", bold)
    first.write(1, 0, "りんご")
    first.write(1, 1, 12)
    first.write(2, 0, "みかん")
    first.write(2, 1, 3.25, money)
    first.write(3, 0, datetime.date(2024, 1, 15), dates)
    first.write(3, 1, xlwt.Formula("B2+B3"))
    first.write(4, 0, True)
    first.write_merge(5, 5, 0, 2, "merged")
    first.col(0).width = 6000
    second = book.add_sheet("Second")
    second.write(0, 0, "x")
    book.add_sheet("空")
    book.save(path)


def write_xlwt_names(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    for name, text in (("Blätt1", "Grüße"), ("汇总", "汇总表"), ("कख", "सारांश"), ("Данные", "Привет")):
        book.add_sheet(name).write(0, 0, text)
    book.save(path)


def write_xlwt_times(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Times")
    elapsed = 918610.0 / 86400  # 10 days 15:10:10
    for row, (value, code) in enumerate(((100, "GENERAL"), (elapsed, "[h]:mm:ss"), (elapsed, "[mm]:ss"),
                                         (elapsed, "[s]"), (1.5, "[Magenta]0.0"), (45306, "YYYY/MM/DD"))):
        sheet.write(row, 0, value, xlwt.easyxf(num_format_str=code))
    book.save(path)


def streams(path):
    import hashlib
    from xlrd import compdoc
    doc = compdoc.CompDoc(open(path, "rb").read(), logfile=open("/dev/null", "w"))
    out = []

    def walk(index, prefix):
        entry = doc.dirlist[index]
        for child in sorted(entry.children, key=lambda i: doc.dirlist[i].name):
            d = doc.dirlist[child]
            name = prefix + d.name
            if d.etype == 1:
                out.append("%s/|storage" % name)
                walk(child, name + "/")
            elif d.name not in ("Workbook", "Book"):
                data = doc.get_named_stream(name)
                out.append("%s|%d|%s" % (name, len(data), hashlib.sha1(data).hexdigest()))
    walk(0, "")
    return out


def runs(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = []
    for sheet in book.sheets():
        out.append("sheet|" + sheet.name)
        for (r, c), runlist in sorted(sheet.rich_text_runlist_map.items()):
            out.append("%d,%d|%s|%s" % (r, c, sheet.cell_value(r, c), " ".join("%d:%d" % tuple(x) for x in runlist)))
    return out


def main():
    command = sys.argv[1]
    if command == "cells":
        print("\n".join(cells(sys.argv[2])))
    elif command == "formats":
        print("\n".join(formats(sys.argv[2], sys.argv[3])))
    elif command == "runs":
        print("\n".join(runs(sys.argv[2])))
    elif command == "streams":
        print("\n".join(streams(sys.argv[2])))
    elif command == "xlwt":
        write_xlwt(sys.argv[2])
    elif command == "xlwt-names":
        write_xlwt_names(sys.argv[2])
    elif command == "xlwt-times":
        write_xlwt_times(sys.argv[2])
    else:
        sys.exit("unknown command " + command)


main()
