# Writes workbook-fixture.xlsx with openpyxl; LibreOffice then turns it into the committed XLS fixture:
#   /usr/bin/python3 make_workbook_fixture.py
#   soffice --headless -env:UserInstallation=file:///tmp/qzr-lo --convert-to xls workbook-fixture.xlsx
# hostile-shared-string.xls is workbook-fixture.xls with its first shared string (file offset 3264)
# claiming 65535 wide characters: bytes 3264-3266 set to FF FF 01. hostile-sheet-without-area.xls is
# workbook-fixture.xls whose first sheet's DIMENSION record lost its type: byte 3616 set to 00.
# hostile-root-size.xls is workbook-fixture.xls whose root directory entry claims a stream of 3.8 GB:
# byte 5755 set to E6. hostile-sheet-without-end.xls is workbook-fixture.xls whose first sheet lost its
# end record, so that it runs into the second sheet: byte 4093 set to 1A. hostile-sheet-kind.xls is
# hostile-sheet-without-area.xls whose first sheet starts as a chart, though the workbook lists it as a
# worksheet: byte 3393 set to 20.
import datetime
import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Code"
ws.append(["Name", "Value", "Flag", "When"])
ws.append(["pi", 3.25, True, datetime.datetime(2024, 2, 29, 13, 45, 30)])
ws.append(["answer", 42, False, datetime.date(1999, 12, 31)])
ws["A5"] = "gap row above"
ws["F5"] = -0.5
other = wb.create_sheet("Units")
other["B2"] = "Ünïcödé ✓"
wb.save("workbook-fixture.xlsx")
