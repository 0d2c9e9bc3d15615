<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>ResultQueryForm</name>
    <message>
        <source> Select File</source>
        <translation> 选择文件</translation>
    </message>
    <message>
        <source> Result Set</source>
        <translation> 结果集</translation>
    </message>
    <message>
        <source> Station</source>
        <translation> 工位</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>All stations</source>
        <translation>全部工位</translation>
    </message>
    <message>
        <source> Begin Date</source>
        <translation> 起始日期</translation>
    </message>
    <message>
        <source> End Date</source>
        <translation> 截止日期</translation>
    </message>
    <message>
        <source> Delete Table</source>
        <translation> 删除表文件</translation>
    </message>
    <message>
        <source>Save To Excel</source>
        <translation>导出到Excel</translation>
    </message>
    <message>
        <source>Save To Word</source>
        <translation>导出到Word</translation>
    </message>
    <message>
        <source>Save To CSV</source>
        <translation>导出到CSV</translation>
    </message>
    <message>
        <source> Query</source>
        <translation> 重新查询</translation>
    </message>
    <message>
        <source> Delete Record</source>
        <translation> 删除记录</translation>
    </message>
    <message>
        <source> Preview</source>
        <translation> 打印预览</translation>
    </message>
    <message>
        <source> Print</source>
        <translation> 快速打印</translation>
    </message>
    <message>
        <source>Begin Time</source>
        <translation>起始时间</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>截止时间</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>DateTime</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Test Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Meas. Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Actual Value</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>AutoTest Record</source>
        <translation>自动测试记录</translation>
    </message>
    <message>
        <source>BatteryTest Record</source>
        <translation>电池测试记录</translation>
    </message>
</context>
<context>
    <name>ResultsEntry</name>
    <message>
        <source>Query and Report</source>
        <translation>查询打印</translation>
    </message>
    <message>
        <source>Battery Test Query and Report</source>
        <translation>电池测试查询打印</translation>
    </message>
</context>
</TS>
