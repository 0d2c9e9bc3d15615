<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TBatteryTestForm</name>
    <message>
        <source>Battery Discharge</source>
        <translation>电池放电</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>终止条件</translation>
    </message>
    <message>
        <source>Safe Voltage</source>
        <translation>安全电压</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容量</translation>
    </message>
    <message>
        <source>Timing Save</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Save Starting Voltage</source>
        <translation>保存开始电压</translation>
    </message>
    <message>
        <source>Save Interval</source>
        <translation>定时保存间隔时间</translation>
    </message>
    <message>
        <source>Save Filename</source>
        <translation>保存的数据库名称</translation>
    </message>
    <message>
        <source>Discharge List</source>
        <translation>放电列表</translation>
    </message>
    <message>
        <source>Repeat List</source>
        <translation>重复执行列表</translation>
    </message>
    <message>
        <source>Capacitor</source>
        <translation>电容放电</translation>
    </message>
    <message>
        <source>StartVolt(V)</source>
        <translation>起始电压(V)</translation>
    </message>
    <message>
        <source>EndVolt(V)</source>
        <translation>截止电压(V)</translation>
    </message>
    <message>
        <source>RunTime(S)</source>
        <translation>放电时间(S)</translation>
    </message>
    <message>
        <source>Capacitance</source>
        <translation>电容量(F)</translation>
    </message>
    <message>
        <source>Add A Row(&amp;X)</source>
        <translation>增加行(&amp;X)</translation>
    </message>
    <message>
        <source>Insert A Row(&amp;Y)</source>
        <translation>插入行(&amp;Y)</translation>
    </message>
    <message>
        <source>Delete A Row(&amp;Z)</source>
        <translation>删除行(&amp;Z)</translation>
    </message>
    <message>
        <source>Delete All Rows(&amp;A)</source>
        <translation>删除所有行(&amp;A)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>报表</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>当前电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>当前电流</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>Starting Voltage</source>
        <translation>开始电压</translation>
    </message>
    <message>
        <source>Running Time</source>
        <translation>消耗时间</translation>
    </message>
    <message>
        <source>Rows not written: %1</source>
        <translation>未能保存的数据行：%1</translation>
    </message>
</context>
<context>
    <name>BatteryStepModel</name>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
</context>
<context>
    <name>BatteryPlot</name>
    <message>
        <source>Battery Capacity Plot</source>
        <translation>放电容量图表</translation>
    </message>
    <message>
        <source>Capacity(AH)</source>
        <translation>容量(AH)</translation>
    </message>
    <message>
        <source>Voltage Value (V)</source>
        <translation>电压值(V)</translation>
    </message>
    <message>
        <source>Current Value (A)</source>
        <translation>电流值(A)</translation>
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
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
</context>
</TS>
