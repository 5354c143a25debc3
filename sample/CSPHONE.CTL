CSPHONE.CTL: which numbers the door may call back, and how it dials them.
Only lines of exactly three characters (blanks at either end not counted) are
read; every other line, like these, is a remark. A line of three characters
that starts in the first column names an area code or a keyword; one that
starts with a blank names an exchange in the area code above it.

Exchanges dialed as local calls (seven digits) in the BBS's own area code:
NO1
314
 555
 556
 721

Exchanges in the same area code that need a 1 before the seven digits:
1+#
314
 894

