<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>ProgramEditor</name>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Voltage (V)</source>
        <translation>电压 (V)</translation>
    </message>
    <message>
        <source>Current (A)</source>
        <translation>电流 (A)</translation>
    </message>
    <message>
        <source>Resistance (%1)</source>
        <translation>电阻 (%1)</translation>
    </message>
    <message>
        <source>Power (W)</source>
        <translation>功率 (W)</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>步骤</translation>
    </message>
    <message>
        <source>Delay(S)</source>
        <translation>延时(S)</translation>
    </message>
</context>
<context>
    <name>ProgramPreviewPlot</name>
    <message>
        <source>Time(S)</source>
        <translation>时间(S)</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
</context>
<context>
    <name>ProgramPage</name>
    <message>
        <source>Program Steps</source>
        <translation>程序步骤总数</translation>
    </message>
    <message>
        <source>Begin Step</source>
        <translation>起始步骤</translation>
    </message>
    <message>
        <source>End Step</source>
        <translation>截止步骤</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source> ~</source>
        <translation> ～</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>图表</translation>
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
        <source>Work Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>连续</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>循环</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Program Graph</source>
        <translation>程序图表</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
