<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TDisplayPlotForm</name>
    <message>
        <source>Plot</source>
        <translation>图表</translation>
    </message>
    <message>
        <source>Current(A)</source>
        <translation>电流(A)</translation>
    </message>
    <message>
        <source>Voltage/Resistance/Power</source>
        <translation>电压/电阻/功率</translation>
    </message>
    <message>
        <source>Voltage(V)</source>
        <translation>电压(V)</translation>
    </message>
    <message>
        <source>Resistance(Oh)</source>
        <translation>电阻(Oh)</translation>
    </message>
    <message>
        <source>Power(W)</source>
        <translation>功率(W)</translation>
    </message>
    <message>
        <source>Current Value (A)</source>
        <translation>电流值(A)</translation>
    </message>
    <message>
        <source>Voltage Value (V)</source>
        <translation>电压值(V)</translation>
    </message>
    <message>
        <source>Resistance Value (Oh)</source>
        <translation>电阻值(Oh)</translation>
    </message>
    <message>
        <source>Power Value (W)</source>
        <translation>功率值(W)</translation>
    </message>
    <message>
        <source>Time(S)</source>
        <translation>时间(S)</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>               Value</source>
        <translation>               测量值</translation>
    </message>
    <message>
        <source>          Max</source>
        <translation>          最大值</translation>
    </message>
    <message>
        <source>          Min</source>
        <translation>          最小值</translation>
    </message>
    <message>
        <source>          Mean</source>
        <translation>          平均值</translation>
    </message>
    <message>
        <source>Display Voltage</source>
        <translation>显示电压曲线</translation>
    </message>
    <message>
        <source>Display Resistance</source>
        <translation>显示电阻曲线</translation>
    </message>
    <message>
        <source>Display Power</source>
        <translation>显示功率曲线</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
