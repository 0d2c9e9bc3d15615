<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TestTableModel</name>
    <message>
        <source>Step</source>
        <translation>步骤</translation>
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
        <source>Max Value</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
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
</context>
<context>
    <name>TestGridView</name>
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
        <source>Test table</source>
        <translation>测试表格</translation>
    </message>
</context>
<context>
    <name>TestEditorPanel</name>
    <message>
        <source>Test Steps</source>
        <translation>测试步骤总数</translation>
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
        <source>Test Mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>设置值</translation>
    </message>
    <message>
        <source>Meas.Item</source>
        <translation>测量项</translation>
    </message>
    <message>
        <source>Max Value</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Min Value</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source> ~</source>
        <translation> ～</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
</context>
<context>
    <name>TestRunPanel</name>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <source>Clear Result</source>
        <translation>清除实测</translation>
    </message>
    <message>
        <source>Show Report</source>
        <translation>报表操作</translation>
    </message>
    <message>
        <source>Database Filename</source>
        <translation>保存的数据库名称</translation>
    </message>
    <message>
        <source>Repeat the test list and no record</source>
        <translation>运行时循环测试，不记录测试结果</translation>
    </message>
    <message>
        <source>Open Scheme</source>
        <translation>打开方案</translation>
    </message>
    <message>
        <source>Save Scheme</source>
        <translation>保存方案</translation>
    </message>
</context>
<context>
    <name>AutoTestEngine</name>
    <message><source>Step %1: %2 %3, limits %4 … %5</source><translation>第 %1 步：%2 %3，范围 %4 … %5</translation></message>
</context>
</TS>
